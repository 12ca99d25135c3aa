#include "dates/NumberText.h"

std::string PaddedNumber(std::int64_t number, int digits) {
    // The magnitude as unsigned, so that the most negative number has one too.
    const std::uint64_t magnitude =
        number < 0 ? static_cast<std::uint64_t>(-(number + 1)) + 1 : static_cast<std::uint64_t>(number);
    std::string text = std::to_string(magnitude);
    if (static_cast<int>(text.size()) < digits)
        text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return number < 0 ? "-" + text : text;
}
