#include "util/Environment.h"

#include "os/OsServices.h"

bool ExpandEnvironmentReferences(std::string& text) {
    std::string expanded;
    if (!Os::ExpandEnvironmentStrings(text, expanded))
        return false;
    text = std::move(expanded);
    return true;
}

std::vector<std::string> ReadEnvironmentBlock() {
    std::vector<std::string> entries = Os::EnvironmentEntries();
    for (std::string& entry : entries)
        ExpandEnvironmentReferences(entry);
    return entries;
}
