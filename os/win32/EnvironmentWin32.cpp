// The environment on Windows: the process's environment block and the system's %NAME% expansion.
#include "os/Services.h"

#include <windows.h>

// windows.h turns this name into its A or W form; Fillvar's own function keeps the plain name.
#undef ExpandEnvironmentStrings

namespace {
// The expansion's fixed buffers, terminating NUL included.
constexpr DWORD ExpansionBufferSize = 16384;
} // namespace

namespace Os {

namespace {

class RealEnvironmentService final : public EnvironmentService {
public:
    std::vector<std::string> EnvironmentEntries() const override {
        std::vector<std::string> entries;
        char* block = GetEnvironmentStringsA();
        if (block == nullptr)
            return entries;
        try {
            for (const char* entry = block; *entry != '\0'; entry += entries.back().size() + 1)
                entries.emplace_back(entry);
        } catch (...) {
            FreeEnvironmentStringsA(block);
            throw;
        }
        FreeEnvironmentStringsA(block);
        return entries;
    }

    std::string EnvironmentVariable(const std::string& name) const override {
        // The value is read whole, however long: a first call with a short buffer tells the size it needs.
        std::string value(256, '\0');
        for (;;) {
            const DWORD length =
                GetEnvironmentVariableA(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
            if (length < value.size()) {
                value.resize(length); // 0 also when the variable is not set
                return value;
            }
            value.assign(length, '\0');
        }
    }

    bool ExpandEnvironmentStrings(std::string_view text, std::string& result) const override {
        if (text.size() >= ExpansionBufferSize)
            return false;
        std::string source(text);
        std::string destination(ExpansionBufferSize, '\0');
        const DWORD count =
            ExpandEnvironmentStringsA(source.c_str(), destination.data(), ExpansionBufferSize);
        // A count above the buffer size is the size the expansion would need: it did not fit, so it fails
        // rather than come back cut.
        if (count == 0 || count > ExpansionBufferSize)
            return false;
        result.assign(destination.c_str());
        return true;
    }
};

} // namespace

const EnvironmentService& RealEnvironment() {
    static const RealEnvironmentService environment;
    return environment;
}

bool EnvironmentNamesDifferInCase() {
    return false;
}

} // namespace Os
