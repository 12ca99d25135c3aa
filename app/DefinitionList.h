// The "-E" and "-D" items, from the command line and from the FILLVAR variable (";"-separated items
// loaded after the command line's).
#pragma once

#include "os/Services.h"

#include <string>

class TTemplateEngine;

// Where an item was given: the two differ in their progress lines and in how long a prefix "-E" takes.
enum class TItemOrigin { CommandLine, DefinitionList };

// Loads what a "-E<prefix>" or "-D<prefix>=<file name>" item names; any other item fails as a "-D"
// without "-D".
void LoadDefinitionItem(TTemplateEngine& engine, const std::string& item, TItemOrigin origin);

// Reads FILLVAR from `environment` and loads its items into the engine.
void LoadDefinitionList(TTemplateEngine& engine, const Os::EnvironmentService& environment);
