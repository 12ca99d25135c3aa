// The environment on POSIX: `environ`, and %NAME% references expanded the way Windows expands them.
#include "os/Services.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

extern char** environ;

namespace {

// The same limit as the 16384-character buffers on Windows, terminating NUL included.
constexpr std::size_t MaxExpansionLength = 16383;

// The environment's names, indexed once: Fillvar never changes its own environment, and a block of
// many variables that refer to one another would otherwise cost a search through all for each.
class TVariableIndex {
public:
    TVariableIndex() {
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
            const char* equals = std::strchr(*entry, '=');
            if (equals == nullptr || equals == *entry)
                continue;
            const std::string_view name(*entry, static_cast<std::size_t>(equals - *entry));
            // The first entry of a name wins, as a search from the start finds it.
            if (!Exact.try_emplace(name, equals + 1).second)
                continue;
            // Names alike but for case with different values leave the any-case step no value to take:
            // the environment's order would choose.
            const auto [alike, added] = AnyCase.try_emplace(Folded(name), equals + 1);
            if (!added && alike->second != nullptr && std::strcmp(alike->second, equals + 1) != 0)
                alike->second = nullptr;
        }
    }

    // A variable's value: the exact name first, then the one value of the names equal without regard to
    // case; null when there is none, or when such names have different values.
    const char* Find(std::string_view name) const {
        if (name.empty())
            return nullptr;
        // The index ends names at their first "=", so such a name is left to the C library, which
        // matches an entry that starts with the name and an "=".
        if (name.find('=') != std::string_view::npos)
            return std::getenv(std::string(name).c_str());
        if (const auto found = Exact.find(name); found != Exact.end())
            return found->second;
        const auto found = AnyCase.find(Folded(name));
        return found != AnyCase.end() ? found->second : nullptr;
    }

private:
    // Letter case folded byte by byte by the locale, as strncasecmp compares.
    static std::string Folded(std::string_view name) {
        std::string folded(name);
        for (char& c : folded)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return folded;
    }

    std::unordered_map<std::string_view, const char*> Exact;
    std::unordered_map<std::string, const char*> AnyCase;
};

const char* FindVariable(std::string_view name) {
    static const TVariableIndex index;
    return index.Find(name);
}

} // namespace

namespace Os {

namespace {

class RealEnvironmentService final : public EnvironmentService {
public:
    std::vector<std::string> EnvironmentEntries() const override {
        std::vector<std::string> entries;
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
            entries.emplace_back(*entry);
        return entries;
    }

    std::string EnvironmentVariable(const std::string& name) const override {
        const char* value = std::getenv(name.c_str());
        return value == nullptr ? std::string() : std::string(value);
    }

    bool ExpandEnvironmentStrings(std::string_view text, std::string& result) const override {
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
};

} // namespace

const EnvironmentService& RealEnvironment() {
    static const RealEnvironmentService environment;
    return environment;
}

bool EnvironmentNamesDifferInCase() {
    return true;
}

} // namespace Os
