#include "util/SecretMask.h"

#include <algorithm>
#include <cstring>

std::uint32_t TSecretMask::HeadOf(const char* bytes) {
    std::uint32_t head = 0;
    std::memcpy(&head, bytes, sizeof head);
    return head;
}

std::size_t TSecretMask::FilterBitOf(std::uint32_t head) {
    return static_cast<std::size_t>((head * 0x9E3779B1U) >> 20); // [0, 4095]
}

void TSecretMask::Add(std::string_view value) {
    if (value.size() < MinLength)
        return;
    const std::uint32_t head = HeadOf(value.data());
    std::vector<std::string>& values = ByHead[head];
    if (std::find(values.begin(), values.end(), value) != values.end())
        return;
    values.emplace_back(value);
    const std::size_t bit = FilterBitOf(head);
    HeadFilter[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

std::size_t TSecretMask::MatchEnd(std::string_view line, std::size_t at) const {
    const std::uint32_t head = HeadOf(line.data() + at);
    const std::size_t bit = FilterBitOf(head);
    if ((HeadFilter[bit / 64] & (std::uint64_t{1} << (bit % 64))) == 0)
        return 0;
    const auto found = ByHead.find(head);
    if (found == ByHead.end())
        return 0;
    std::size_t end = 0;
    for (const std::string& value : found->second)
        if (line.substr(at, value.size()) == value)
            end = std::max(end, at + value.size());
    return end;
}

std::string TSecretMask::Apply(std::string_view line) const {
    if (ByHead.empty() || line.size() < MinLength)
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
    if (copied == 0 && hidden == 0)
        return std::string(line);
    return shown.append(line.substr(copied));
}
