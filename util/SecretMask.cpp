#include "util/SecretMask.h"

#include "util/SecretShapes.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t HeadAt(std::string_view text, std::size_t at) {
    std::uint32_t head = 0;
    std::memcpy(&head, text.data() + at, sizeof head);
    return head;
}

std::size_t FilterBitOf(std::uint32_t head) {
    return static_cast<std::size_t>((head * 0x9E3779B1U) >> 16); // [0, 65535]
}

} // namespace

void TSecretMask::Add(std::string_view value) {
    AddWhole(value);
    std::size_t lineEnd = value.find_first_of("\r\n");
    if (lineEnd == std::string_view::npos)
        return;
    for (std::size_t begin = 0; begin < value.size(); lineEnd = value.find_first_of("\r\n", begin)) {
        lineEnd = std::min(lineEnd, value.size());
        AddWhole(value.substr(begin, lineEnd - begin));
        begin = lineEnd + 1;
    }
}

void TSecretMask::AddWhole(std::string_view value) {
    if (value.size() < MinLength || !Values.emplace(value).second)
        return;
    const std::uint32_t head = HeadAt(value, 0);
    std::vector<std::size_t>& lengths = LengthsByHead[head];
    if (std::find(lengths.begin(), lengths.end(), value.size()) == lengths.end())
        lengths.push_back(value.size());
    const std::size_t bit = FilterBitOf(head);
    HeadFilter[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

std::size_t TSecretMask::MatchEnd(std::string_view line, std::size_t at) const {
    const std::uint32_t head = HeadAt(line, at);
    const std::size_t bit = FilterBitOf(head);
    if ((HeadFilter[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0)
        return 0;
    const auto found = LengthsByHead.find(head);
    if (found == LengthsByHead.end())
        return 0;
    std::size_t end = 0;
    for (const std::size_t length : found->second)
        if (at + length <= line.size() && at + length > end && Values.contains(line.substr(at, length)))
            end = at + length;
    return end;
}

std::vector<TTextRange> TSecretMask::SecretParts(std::string_view text) const {
    std::vector<TTextRange> hidden;
    if (!Values.empty()) {
        for (std::size_t at = 0; at + MinLength <= text.size(); ++at) {
            const std::size_t end = MatchEnd(text, at);
            if (end == 0)
                continue;
            if (!hidden.empty() && at < hidden.back().end) // overlaps the value found last: it grows
                hidden.back().end = std::max(hidden.back().end, end);
            else
                hidden.push_back({at, end});
        }
    }
    const std::size_t values = hidden.size();
    FindSecretShapes(text, hidden);
    if (hidden.size() > values)
        std::sort(hidden.begin(), hidden.end(),
                  [](const TTextRange& a, const TTextRange& b) { return a.begin < b.begin; });
    return hidden;
}

namespace {
// The text with each of the parts, sorted by their start, replaced by "********"; parts that overlap
// give one.
std::string Masked(std::string_view text, const std::vector<TTextRange>& hidden) {
    std::string shown;
    std::size_t copied = 0;    // the bytes of `text` before this are in `shown`, or hidden
    std::size_t hiddenEnd = 0; // the end of the hidden run that `shown` ends with
    for (const TTextRange& range : hidden) {
        if (range.begin < hiddenEnd) { // overlaps the run hidden last: it grows
            hiddenEnd = std::max(hiddenEnd, range.end);
            copied = hiddenEnd;
            continue;
        }
        shown.append(text.substr(copied, range.begin - copied)).append(MaskedValue);
        copied = hiddenEnd = range.end;
    }
    return shown.append(text.substr(copied));
}
} // namespace

std::string TSecretMask::Apply(std::string_view line) const {
    const std::vector<TTextRange> hidden = SecretParts(line);
    return hidden.empty() ? std::string(line) : Masked(line, hidden);
}

std::string TSecretMask::ApplyToCut(std::string_view text, std::size_t shown) const {
    shown = std::min(shown, text.size());
    std::vector<TTextRange> hidden = SecretParts(text);
    while (!hidden.empty() && hidden.back().begin >= shown)
        hidden.pop_back();
    for (TTextRange& range : hidden)
        range.end = std::min(range.end, shown);
    return Masked(text.substr(0, shown), hidden);
}
