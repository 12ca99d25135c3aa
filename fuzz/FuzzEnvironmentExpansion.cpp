// %NAME% expansion over any text: it never reads or writes out of bounds, keeps to its 16383-character
// limit, and leaves text without "%" unchanged.
#include "os/Platform.h"
#include "os/Services.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = [] {
        setenv("FUZZ_A", "value-a", 1);
        setenv("fuzz_b", "%FUZZ_A%", 1);
        setenv("FUZZ_LONG", std::string(9000, 'L').c_str(), 1);
        setenv("FUZZ_SEMI", ";-Ex;", 1);
        return true;
    }();
    (void)prepared;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string result;
    if (Os::RealEnvironment().ExpandEnvironmentStrings(text, result)) {
        if (result.size() > 16383)
            std::abort();
        if (text.find('%') == std::string::npos && result != text)
            std::abort();
    } else if (text.size() <= 16383 && text.find('%') == std::string::npos) {
        std::abort();
    }
    return 0;
}
