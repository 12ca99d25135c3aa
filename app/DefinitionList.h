// The "-E", "-D" and "-O" items, from the command line and from the FILLVAR variable (";"-separated
// items loaded after the command line's).
#pragma once

#include "app/UGlobals.h"
#include "os/Services.h"

#include <string>
#include <vector>

class TTemplateEngine;

// Where an item was given: the two differ in their progress lines and in how long a prefix "-E" takes.
enum class TItemOrigin { CommandLine, DefinitionList };

// An override file, loaded only once every "-D" and "-E" item is in.
struct TOverrideItem {
    DefinitionSpec Spec;
    TItemOrigin Origin;
};
using TOverrideItems = std::vector<TOverrideItem>;

// Loads what a "-E<prefix>" or "-D<prefix>=<file name>" item names, or adds a "-O<prefix>=<file name>"
// item to `overrides`; any other item fails as a "-D" without "-D".
void LoadDefinitionItem(TTemplateEngine& engine, const std::string& item, TItemOrigin origin,
                        TOverrideItems& overrides);

// Reads FILLVAR from `environment` and loads its items into the engine, its "-O" items added to
// `overrides`.
void LoadDefinitionList(TTemplateEngine& engine, const Os::EnvironmentService& environment,
                        TOverrideItems& overrides);

// Loads the override files in their order, each after its progress line; then, under "-strict", fails
// when a key of theirs replaced nothing.
void LoadOverrides(TTemplateEngine& engine, const TOverrideItems& overrides);
