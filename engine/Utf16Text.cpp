/*
 * Converts UTF-16 input to 8-bit text and 8-bit output back to UTF-16, one piece at a time. The
 * decoder joins bytes into units, carries an odd byte or a first surrogate half over to the next
 * Add, and hands the whole characters to the Os conversion; Finish must follow the last Add to
 * report a leftover. Both directions move a TTextPosition past what has converted, so a failure
 * can be recorded with its line and column, then raised later by a caller that knows the file
 * name.
 */
#include "engine/Utf16Text.h"

#include "os/TextEncoding.h"
#include "util/Exceptions.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::string CodePoint(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// The character of `units` that starts at `at`, a pair taken whole.
char32_t CharacterAt(std::u16string_view units, std::size_t at) {
    // For D83D DE00 this gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A half without its
    // partner comes back as its own value.
    if (IsHighSurrogate(units[at]) && at + 1 < units.size() && IsLowSurrogate(units[at + 1]))
        return 0x10000 + ((char32_t{units[at]} - 0xD800) << 10) + (units[at + 1] - 0xDC00);
    return units[at];
}

} // namespace

void TTextPosition::Pass(std::u16string_view units) {
    for (const char16_t unit : units) {
        if (unit > u'\r') { // most units: no line break
            ++Passed;
            AfterCr = false;
        } else if (unit == u'\n' && AfterCr) {
            // AfterCr outlives the call, so a CR LF split between two pieces still counts as one
            // line end.
            AfterCr = false; // the LF of CR LF: the CR ended the line
        } else if (unit == u'\n' || unit == u'\r') {
            ++LineNumber;
            Passed = 0;
            AfterCr = unit == u'\r';
        } else {
            ++Passed;
            AfterCr = false;
        }
    }
}

void TTextFailure::Throw(const std::string& fileName) const {
    throw Exception("File \"" + fileName + "\", line " + std::to_string(line) + ", column " +
                    std::to_string(column) + ": " + what);
}

std::string_view TUtf16Decoder::Add(std::string_view bytes) {
    Text.clear();
    if (Stopped())
        return {};
    Units.clear();
    // The held half goes in before the held byte's unit, because it came earlier in the input.
    if (HoldsHigh)
        Units.push_back(HeldHigh);
    HoldsHigh = false;
    const auto unit = [this](unsigned char first, unsigned char second) {
        return static_cast<char16_t>(BigEndian ? (first << 8) | second : (second << 8) | first);
    };
    std::size_t at = 0;
    // An empty piece leaves the held byte waiting. With one byte held, five new bytes make three
    // units: one from the held byte and the first new one, two from the other four.
    if (HoldsByte && !bytes.empty()) {
        Units.push_back(unit(HeldByte, static_cast<unsigned char>(bytes[0])));
        HoldsByte = false;
        at = 1;
    }
    const std::size_t held = Units.size();
    Units.resize(held + (bytes.size() - at) / 2);
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
    for (char16_t* to = Units.data() + held; at + 1 < bytes.size(); at += 2)
        *to++ = unit(from[at], from[at + 1]);
    if (at < bytes.size()) {
        HeldByte = static_cast<unsigned char>(bytes[at]);
        HoldsByte = true;
    }
    Convert();
    return Text;
}

void TUtf16Decoder::Convert() {
    std::u16string_view units(Units);
    // Whole characters up to the first U+0000 or unpaired surrogate; a first half at the end waits.
    std::size_t end = 0;
    const char* bad = nullptr;
    for (; end < units.size(); ++end) {
        const char16_t c = units[end];
        // The mask keeps the top five bits, which are 11011 for D800 to DFFF, so one test catches
        // both halves.
        if (c != 0 && (c & 0xF800) != 0xD800)
            continue; // most units: neither U+0000 nor half of a pair
        if (c == 0) {
            Ended = true;
            break;
        }
        if (IsHighSurrogate(c)) {
            if (end + 1 == units.size()) {
                // The held half stays outside the converted range, so Position counts it once,
                // when the next Add puts it back in Units.
                HoldsHigh = true;
                HeldHigh = c;
                break;
            }
            if (!IsLowSurrogate(units[end + 1])) {
                bad = "an unpaired UTF-16 surrogate ";
                break;
            }
            ++end;
        } else if (IsLowSurrogate(c)) {
            bad = "an unpaired UTF-16 surrogate ";
            break;
        }
    }
    const std::size_t converted = Os::AppendUtf16AsEightBit(units.substr(0, end), Text);
    // A character that would not convert lies before the unit the scan stopped at, so it is
    // reported in preference to `bad`.
    if (converted < end) {
        Fail(nullptr, CharacterAt(units, converted), converted);
        return;
    }
    if (bad != nullptr) {
        Fail(bad, units[end], end);
        return;
    }
    // Reached on success alone: Fail moves Position itself, and passing the units here first would
    // count them twice.
    Position.Pass(units.substr(0, end));
    if (Ended)
        Text.push_back('\0'); // the content ends here, for the 8-bit text too
}

void TUtf16Decoder::Finish() {
    if (Stopped())
        return;
    // Position already stands at the held half, hence offset 0.
    if (HoldsHigh)
        Fail("an unpaired UTF-16 surrogate ", HeldHigh, 0);
    else if (HoldsByte)
        Fail("the UTF-16 text ends in the middle of a character (an odd number of bytes)", 0, 0);
}

void TUtf16Decoder::Fail(const char* what, char32_t unit, std::size_t at) {
    Position.Pass(std::u16string_view(Units).substr(0, at));
    Failed.line = Position.Line();
    Failed.column = Position.Column();
    if (what == nullptr)
        Failed.what = "the character " + CodePoint(unit) + " has no equivalent in " + Os::EightBitTextName();
    else if (unit != 0)
        Failed.what = what + CodePoint(unit);
    else
        Failed.what = what;
    HoldsByte = HoldsHigh = false;
}

std::string_view TUtf16Encoder::Encode(std::string_view text) {
    Bytes.clear();
    if (Failed)
        return {};
    if (!MarkWritten)
        Bytes.assign(BigEndian ? "\xFE\xFF" : "\xFF\xFE");
    MarkWritten = true;
    Units.clear();
    const std::size_t converted = Os::AppendEightBitAsUtf16(text, Units);
    // Passed before the check, so that a failure names the place just after the last converted
    // character.
    Position.Pass(Units);
    if (converted < text.size()) {
        Failed.line = Position.Line();
        Failed.column = Position.Column();
        Failed.what = "the output holds bytes that are not text in " + Os::EightBitTextName() +
                      ", which cannot be written as UTF-16";
        // Drops the byte-order mark too, if this was the first call.
        Bytes.clear();
        return {};
    }
    const std::size_t start = Bytes.size();
    Bytes.resize(start + 2 * Units.size());
    char* to = Bytes.data() + start;
    if (BigEndian == (std::endian::native == std::endian::big)) {
        std::memcpy(to, Units.data(), 2 * Units.size()); // the units as they lie in memory
        return Bytes;
    }
    for (const char16_t unit : Units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        *to++ = BigEndian ? high : low;
        *to++ = BigEndian ? low : high;
    }
    return Bytes;
}

std::size_t Utf16Length(std::string_view text) {
    std::u16string units;
    Os::AppendEightBitAsUtf16(text, units);
    return units.size();
}
