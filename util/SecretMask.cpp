#include "util/SecretMask.h"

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

std::string TSecretMask::Apply(std::string_view line) const {
    if (Values.empty() || line.size() < MinLength)
        return std::string(line);
    std::string shown;
    std::size_t copied = 0; // the bytes of `line` before this are in `shown`, or hidden
    std::size_t hidden = 0; // the end of the hidden run that `shown` ends with
    for (std::size_t at = 0; at + MinLength <= line.size(); ++at) {
        const std::size_t end = MatchEnd(line, at);
        if (end == 0)
            continue;
        if (at < hidden) { // overlaps the run hidden last: it grows
            hidden = std::max(hidden, end);
            copied = hidden;
            continue;
        }
        shown.append(line.substr(copied, at - copied)).append(MaskedValue);
        copied = hidden = end;
    }
    if (copied == 0)
        return std::string(line);
    return shown.append(line.substr(copied));
}
