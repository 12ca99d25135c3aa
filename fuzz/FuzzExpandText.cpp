// ExpandText over any text with a few definitions, some holding placeholders of their own, and a fixed
// clock: it never fails, gives the same text twice, and a text without "${" comes back unchanged.
#include "tests/unit/EngineForTests.h"
#include "tests/unit/FakeServices.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
const FakeClock FixedClock(Os::LocalTime{2008, 3, 14, 9, 5, 7, 42});

TTestEngine* MadeEngine(TEngineOptions options) {
    auto* made = new TTestEngine(options, FixedClock);
    made->AddDefinition("a.x", "1234567890");
    made->AddDefinition("a.empty", "");
    made->AddDefinition("a.nested", "${a.x}${dt:yyyy}");
    made->AddDefinition("a.fmt", ":yyyy-mm-dd hh:nn:ss.zzz");
    made->AddDefinition("a.off", "-2147483648");
    made->AddDefinition("dt:dd.mm", "key wins");
    return made;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TTestEngine* const dated = MadeEngine({});
    static TTestEngine* const undated = MadeEngine({.NoDate = true});
    if (size == 0)
        return 0;
    const TTemplateEngine& engine = (data[0] & 1) != 0 ? *undated : *dated;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string expanded = engine.ExpandText(text);
    if (text.find("${") == std::string::npos && expanded != text)
        std::abort();
    if (engine.ExpandText(text) != expanded)
        std::abort();
    return 0;
}
