// GenerateFile as a run streams it, compared with a one-shot expansion of the same template. The input
// chooses how the template is cut into reads (1 byte to 4 KiB each) and how small the output pieces
// are, so that CR LF split across reads, lines longer than a read or a piece, a NUL in any read and the
// output buffer's growth all happen within small inputs. Layout: a flags byte, an output piece size
// byte, four read-size bytes, then the template. A template that starts with a UTF-32 mark is refused
// whole, the output never made; one in UTF-16 gives the UTF-16 of the one-shot expansion of its text,
// or fails, its output never made, when its text or that expansion does not convert.
#include "engine/ByteOrderMark.h"
#include "engine/LineSplitting.h"
#include "engine/Utf16Text.h"
#include "tests/unit/EngineForTests.h"
#include "tests/unit/FakeServices.h"
#include "util/Exceptions.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t HeaderSize = 6;

const FakeClock FixedClock(Os::LocalTime{2008, 3, 14, 9, 5, 7, 42});

void AddDefinitions(TTemplateEngine& engine) {
    engine.AddDefinition("a.x", "1234567890");
    engine.AddDefinition("a.empty", "");
    engine.AddDefinition("a.long", std::string(300, 'L'));
    engine.AddDefinition("a.nested", "${a.x}${dt:yyyy}");
    engine.AddDefinition("a.fmt", ":yyyy-mm-dd");
}

// The expansion of the whole template at once: its lines (up to a NUL) expanded one by one, each
// followed by the line end.
std::string OneShot(const TTemplateEngine& engine, std::string_view text, std::string_view lineEnd) {
    std::string out;
    ForEachLine(text, [&](std::string_view line) {
        out += engine.ExpandText(line);
        out += lineEnd;
    });
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < HeaderSize)
        return 0;
    TEngineOptions options;
    options.LfLineEnds = (data[0] & 1) != 0;
    options.NoDate = (data[0] & 2) != 0;
    options.OutputPieceSize = 1 + data[1] * 4u; // 1 byte to about 1 KiB
    FakeServices fake;
    for (std::size_t at = 2; at < HeaderSize; ++at)
        fake.files.pieceSizes.push_back(1 + data[at] * 16u); // 1 byte to about 4 KiB
    const std::string text(reinterpret_cast<const char*>(data + HeaderSize), size - HeaderSize);
    fake.files.stored["in.txt"] = text;

    TTestEngine engine(options, FixedClock, fake.Services(), Quiet);
    AddDefinitions(engine);
    TByteOrderMarkReader start(true);
    std::string content(start.Add(text));
    content += start.Finish();
    const bool utf16 = start.Mark() == TByteOrderMark::Utf16Le || start.Mark() == TByteOrderMark::Utf16Be;
    bool convertible = !start.Refused();
    if (utf16) {
        TUtf16Decoder decoder(start.Mark() == TByteOrderMark::Utf16Be);
        content = decoder.Add(content);
        decoder.Finish();
        convertible = !decoder.Failure();
    }
    std::string expected;
    if (convertible) {
        expected = OneShot(engine, content, options.LfLineEnds ? "\n" : "\r\n");
        if (utf16) {
            TUtf16Encoder encoder(start.Mark() == TByteOrderMark::Utf16Be);
            expected = encoder.Encode(expected);
            convertible = !encoder.Failure();
        }
    }
    try {
        engine.GenerateFile("in.txt", "out.txt");
    } catch (const Exception&) {
        if (convertible || fake.files.stored.count("out.txt") != 0)
            std::abort();
        return 0;
    }
    if (!convertible || fake.files.stored["out.txt"] != expected)
        std::abort();
    return 0;
}
