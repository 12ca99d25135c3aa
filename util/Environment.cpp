/*
 * Expands environment references through the environment service, for one text or for the whole
 * list of entries.
 */
#include "util/Environment.h"

std::optional<std::string> ExpandEnvironmentReferences(const Os::EnvironmentService& environment,
                                                       std::string_view text) {
    std::string expanded;
    if (!environment.ExpandEnvironmentStrings(text, expanded))
        return std::nullopt;
    return expanded;
}

std::vector<std::string> ReadEnvironmentBlock(const Os::EnvironmentService& environment) {
    std::vector<std::string> entries = environment.EnvironmentEntries();
    // The whole entry is expanded, name included, and references are resolved by the service, not
    // from entries already changed here.
    for (std::string& entry : entries)
        if (std::optional<std::string> expanded = ExpandEnvironmentReferences(environment, entry))
            entry = std::move(*expanded);
    return entries;
}
