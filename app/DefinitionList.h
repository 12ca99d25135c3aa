// The FILLVAR variable: ";"-separated "-D" and "-E" items loaded after the command line's.
#pragma once

#include "os/Services.h"

class TTemplateEngine;

// Reads FILLVAR from `environment` and loads its items into the engine.
void LoadDefinitionList(TTemplateEngine& engine, const Os::EnvironmentService& environment);
