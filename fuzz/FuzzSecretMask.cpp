// The console's secret mask over any line and any secret values: no remembered value of MinLength bytes
// or more, nor any line of a value of several lines, survives in a masked line, and a line that holds
// neither a value nor a secret of a known shape comes back unchanged. The line cut at its middle shows
// no start of a value that the cut splits. Layout: secret values and the line, separated by 0xFF
// bytes; the last part is the line.
#include "util/SecretMask.h"
#include "util/SecretShapes.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What the mask must hide of a value: the value, and each of its lines, where long enough.
std::vector<std::string_view> HiddenParts(std::string_view value) {
    std::vector<std::string_view> parts{value};
    for (std::size_t begin = 0; begin <= value.size();) {
        const std::size_t end = std::min(value.find_first_of("\r\n", begin), value.size());
        parts.push_back(value.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts;
    for (std::size_t begin = 0;;) {
        const std::size_t end = input.find('\xFF', begin);
        parts.push_back(input.substr(begin, end == std::string_view::npos ? end : end - begin));
        if (end == std::string_view::npos)
            break;
        begin = end + 1;
    }
    const std::string_view line = parts.back();
    parts.pop_back();

    TSecretMask mask;
    for (std::string_view value : parts)
        mask.Add(value);
    const std::string masked = mask.Apply(line);

    bool lineHoldsAValue = false;
    for (std::string_view value : parts) {
        for (std::string_view part : HiddenParts(value)) {
            if (part.size() < TSecretMask::MinLength)
                continue;
            lineHoldsAValue = lineHoldsAValue || line.find(part) != std::string_view::npos;
            // The mask's own stars could spell a value that holds "*" again.
            if (part.find('*') == std::string_view::npos && masked.find(part) != std::string::npos)
                std::abort();
        }
    }
    std::vector<TTextRange> shapes;
    FindSecretShapes(line, shapes);
    if (!lineHoldsAValue && shapes.empty() && masked != line)
        std::abort();

    const std::size_t cut = line.size() / 2;
    const std::string shown = mask.ApplyToCut(line, cut);
    for (std::string_view value : parts) {
        for (std::string_view part : HiddenParts(value)) {
            if (part.size() < TSecretMask::MinLength)
                continue;
            for (std::size_t at = line.find(part); at != std::string_view::npos && at < cut;
                 at = line.find(part, at + 1))
                if (at + part.size() > cut && !shown.ends_with(MaskedValue))
                    std::abort();
        }
    }
    return 0;
}
