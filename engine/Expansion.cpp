#include "engine/Expansion.h"

#include "engine/LineSplitting.h"
#include "util/Exceptions.h"
#include "util/SecretKeys.h"
#include "util/SecretMask.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// The first "$" in [from, end), or `end`.
const char* FindDollar(const char* from, const char* end) {
    if (from >= end)
        return end; // also spares memchr an empty view's null pointer
    const void* found = std::memchr(from, '$', static_cast<std::size_t>(end - from));
    return found != nullptr ? static_cast<const char*>(found) : end;
}

// The high bit of each zero byte of `word`, and perhaps of bytes after the first zero byte: the lowest
// bit set is always the first zero byte's.
std::uint64_t ZeroBytes(std::uint64_t word) {
    return (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
}

// The "}" that ends a key placeholder whose run starts at `run`; null when the run meets "{" or `end`.
// Eight bytes at a time: the first brace among them is found from the lowest bit that marks one.
const char* ClosingBrace(const char* run, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - run >= 8; run += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, run, sizeof word);
            const std::uint64_t braces =
                ZeroBytes(word ^ 0x7B7B7B7B7B7B7B7BULL) | ZeroBytes(word ^ 0x7D7D7D7D7D7D7D7DULL);
            if (braces != 0) {
                const char* brace = run + std::countr_zero(braces) / 8;
                return *brace == '}' ? brace : nullptr;
            }
        }
    }
    for (; run < end; ++run) {
        if (*run == '}')
            return run;
        if (*run == '{')
            return nullptr;
    }
    return nullptr;
}

// True when the text holds a ":". Most texts asked are short keys of other tools ("${HOME}"): a few
// overlapping loads answer for them without a call.
bool HoldsColon(std::string_view text) {
    constexpr std::uint64_t Colons = 0x3A3A3A3A3A3A3A3AULL;
    const char* const at = text.data();
    const std::size_t size = text.size();
    const auto load = [](const char* bytes, auto word) {
        std::memcpy(&word, bytes, sizeof word);
        return std::uint64_t{word};
    };
    if (size > 16)
        return std::memchr(at, ':', size) != nullptr;
    if (size >= 8)
        return (ZeroBytes(load(at, std::uint64_t{}) ^ Colons) |
                ZeroBytes(load(at + size - 8, std::uint64_t{}) ^ Colons)) != 0;
    if (size >= 4)
        return ZeroBytes((load(at, std::uint32_t{}) | load(at + size - 4, std::uint32_t{}) << 32) ^ Colons) !=
               0;
    return std::memchr(at, ':', size) != nullptr;
}

// The first ":-" of a placeholder's text, where its key ends and its default begins; null when there is
// none.
const char* DefaultMark(std::string_view text) {
    const char* const end = text.data() + text.size();
    for (const char* at = text.data(); at < end; ++at) {
        at = static_cast<const char*>(std::memchr(at, ':', static_cast<std::size_t>(end - at)));
        if (at == nullptr || at + 1 == end)
            return nullptr;
        if (at[1] == '-')
            return at;
    }
    return nullptr;
}

} // namespace

void TExpansion::Text(std::string_view text) {
    InputEnd = text.data() + text.size();
    Dollar = FindDollar(text.data(), InputEnd);
    Expand(text);
}

std::string_view TExpansion::Lines(std::string_view lines, std::string_view lineEnd, std::size_t bound) {
    if (lines.empty())
        return {};
    InputEnd = lines.data() + lines.size();
    Dollar = FindDollar(lines.data(), InputEnd);
    return ForEachLine(lines, [&](std::string_view line) {
        if (Findings != nullptr)
            Findings->NextLine(line);
        if (Dollar >= line.data() + line.size()) {
            // A line before the next "$" holds no placeholder: it is copied as it is.
            char* to = Out.Room(line.size() + lineEnd.size());
            std::memcpy(to, line.data(), line.size());
            std::memcpy(to + line.size(), lineEnd.data(), lineEnd.size());
            Out.Advance(line.size() + lineEnd.size());
        } else {
            Expand(line);
            Out.Append(lineEnd);
        }
        return Out.Size() < bound;
    });
}

void TExpansion::Expand(std::string_view text) {
    if (Dollar >= text.data() + text.size()) {
        Out.Append(text); // no "$": no placeholder of either kind
        return;
    }
    const std::size_t start = Out.Size();
    ExpandKeys(text);
    // The date pass reads the key pass's result; most texts hold no "${dt" and skip it.
    if (Dates != nullptr && MayHoldDatePlaceholder(Out.ViewFrom(start)))
        ExpandDates(start);
}

template <class ValueOf>
inline void TExpansion::Fill(const char* begin, const char* dollar, const char* close, const char*& copied,
                             ValueOf valueOf, bool secret) {
    if (secret && Secrets.used != nullptr)
        *Secrets.used = true;
    Out.Append(copied, static_cast<std::size_t>(dollar - copied));
    const std::string_view value = secret && Secrets.mask ? MaskedValue : valueOf();
    Out.Append(value);
    copied = close + 1;
    if (Findings != nullptr)
        Findings->Replaced(static_cast<std::size_t>(dollar - begin),
                           static_cast<std::size_t>(copied - dollar), value.size());
}

void TExpansion::ExpandKeys(std::string_view text) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* const searchEnd = InputEnd;
    const char* copied = begin;
    const char* dollar = Dollar; // a local, which the stores into the output cannot change
    while (dollar < end) {
        const char* next = dollar + 1;
        if (next < end && *next == '{') {
            if (const char* close = ClosingBrace(next + 1, end)) {
                const std::string_view key(next + 1, close);
                const std::ptrdiff_t index = Definitions.Find(key);
                if (index >= 0) {
                    const auto entry = static_cast<std::size_t>(index);
                    // A key that environment variables of different values give fills nothing.
                    if (Definitions.IsAmbiguous(entry))
                        AmbiguousKey(std::string_view(dollar, close + 1),
                                     static_cast<std::size_t>(dollar - begin), Definitions.Value(entry));
                    else // the value is taken once the text before it is out: fewer registers to keep
                        Fill(
                            begin, dollar, close, copied, [&] { return Definitions.Value(entry); },
                            Definitions.HoldsSecret(entry));
                } else if (!HoldsColon(key) || !FillDefault(begin, dollar, close, copied)) {
                    // Only a text that is no key is looked at for a default, so placeholders without
                    // one cost no more than before.
                    if (Findings != nullptr)
                        Findings->KeyNotFound(std::string_view(dollar, close + 1),
                                              static_cast<std::size_t>(dollar - begin));
                }
                // A "$" inside the run cannot start a placeholder, so the search goes on after it.
                next = close + 1;
            } else if (Findings != nullptr) {
                Findings->NoClosingBrace(std::string_view(dollar, end),
                                         static_cast<std::size_t>(dollar - begin));
            }
        }
        dollar = FindDollar(next, searchEnd);
    }
    Dollar = dollar;
    Out.Append(copied, static_cast<std::size_t>(end - copied));
}

bool TExpansion::FillDefault(const char* begin, const char* dollar, const char* close, const char*& copied) {
    const char* const mark = DefaultMark(std::string_view(dollar + 2, close));
    if (mark == nullptr)
        return false;
    const std::string_view key(dollar + 2, mark);
    const std::string_view fallback(mark + 2, close);
    // A default stands for the key's value: told to the console before any line can show the
    // placeholder or the value.
    const bool secret = !fallback.empty() && IsSecretDefinition(key, fallback);
    if (secret && Secrets.defaults != nullptr)
        Secrets.defaults->Add(fallback);
    const std::ptrdiff_t index = Definitions.Find(key);
    if (index >= 0 && Definitions.IsAmbiguous(static_cast<std::size_t>(index))) {
        // A default does not choose between the variables.
        AmbiguousKey(std::string_view(dollar, close + 1), static_cast<std::size_t>(dollar - begin),
                     Definitions.Value(static_cast<std::size_t>(index)));
        return true;
    }
    if (index >= 0 && !Definitions.Value(static_cast<std::size_t>(index)).empty()) {
        const auto entry = static_cast<std::size_t>(index);
        Fill(
            begin, dollar, close, copied, [&] { return Definitions.Value(entry); },
            Definitions.HoldsSecret(entry));
        return true;
    }
    // A prefix this run did not load belongs to another tool ("${HOME:-/root}" in a shell script).
    if (index < 0 && !Prefixes.BeginsKey(key))
        return false;
    Fill(
        begin, dollar, close, copied, [&] { return fallback; }, secret);
    return true;
}

void TExpansion::AmbiguousKey(std::string_view placeholder, std::size_t position,
                              std::string_view variables) {
    if (Findings != nullptr)
        Findings->AmbiguousKey(placeholder, position, variables);
    else if (!Secrets.mask) // a line only shown to a person leaves it as written
        throw Exception("Ambiguous key " + std::string(placeholder) + ": the environment variables " +
                        std::string(variables) + " have different values");
}

void TExpansion::ExpandDates(std::size_t start) {
    Keyed.assign(Out.ViewFrom(start));
    Out.Truncate(start);
    Dated.clear();
    if (Findings == nullptr) {
        ExpandDatePlaceholders(Keyed, Dated, *Dates);
    } else {
        ExpandDatePlaceholders(Keyed, Dated, *Dates,
                               [this](std::string_view placeholder, std::size_t position) {
                                   Findings->BadDate(placeholder, position);
                               });
    }
    Out.Append(Dated);
}
