// The environment on POSIX: `environ`, and %NAME% references expanded the way Windows expands them.
#include "os/OsServices.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

extern char** environ;

namespace {

// The same limit as the 16384-character buffers on Windows, terminating NUL included.
constexpr std::size_t MaxExpansionLength = 16383;

// A variable's value: the exact name first, then the first name equal without regard to case.
const char* FindVariable(std::string_view name) {
    if (name.empty())
        return nullptr;
    const std::string exact(name);
    if (const char* value = std::getenv(exact.c_str()))
        return value;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals != nullptr && static_cast<std::size_t>(equals - *entry) == name.size() &&
            strncasecmp(*entry, exact.c_str(), name.size()) == 0)
            return equals + 1;
    }
    return nullptr;
}

} // namespace

namespace Os {

std::vector<std::string> EnvironmentEntries() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

std::string EnvironmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value == nullptr ? std::string() : std::string(value);
}

bool ExpandEnvironmentStrings(std::string_view text, std::string& result) {
    if (text.size() > MaxExpansionLength)
        return false;
    result.clear();
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('%', at);
        const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) {
            result.append(text.substr(at));
            break;
        }
        result.append(text.substr(at, open - at));
        if (const char* value = FindVariable(text.substr(open + 1, close - open - 1))) {
            result.append(value);
            at = close + 1;
        } else {
            // Not a reference: keep "%NAME" and let the closing "%" open the next one.
            result.append(text.substr(open, close - open));
            at = close;
        }
        if (result.size() > MaxExpansionLength)
            return false;
    }
    return result.size() <= MaxExpansionLength;
}

} // namespace Os
