#include "util/Environment.h"

bool ExpandEnvironmentReferences(const Os::EnvironmentService& environment, std::string& text) {
    std::string expanded;
    if (!environment.ExpandEnvironmentStrings(text, expanded))
        return false;
    text = std::move(expanded);
    return true;
}

std::vector<std::string> ReadEnvironmentBlock(const Os::EnvironmentService& environment) {
    std::vector<std::string> entries = environment.EnvironmentEntries();
    for (std::string& entry : entries)
        ExpandEnvironmentReferences(environment, entry);
    return entries;
}
