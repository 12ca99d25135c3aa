// The FILLVAR variable: ";"-separated "-D" and "-E" items loaded after the command line's.
#pragma once

class TTemplateEngine;

void LoadDefinitionList(TTemplateEngine& engine);
