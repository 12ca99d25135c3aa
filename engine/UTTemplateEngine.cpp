#include "engine/UTTemplateEngine.h"

#include "engine/GeneratedOutput.h"
#include "engine/LineFile.h"
#include "engine/SecretKeys.h"
#include "engine/StandardStreams.h"
#include "util/Console.h"
#include "util/Exceptions.h"
#include "util/SecretMask.h"
#include "util/TextRoutines.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

void TTemplateEngine::AddDefinition(const std::string& key, std::string_view value) {
    AddDefinition(Definitions.PrepareKey(key), value);
}

void TTemplateEngine::AddDefinition(const TDefinitionKey& key, std::string_view value) {
    const bool secret = !value.empty() && IsSecretKey(key.text);
    const bool listed = Options.Debug || Options.Test;
    if (listed) {
        // A secret is listed as "********" whatever its length, and is hidden from its own line on.
        if (secret)
            RunConsole.Secrets().Add(value);
        RunConsole.WriteLine("Adding " + PadRight(key.text, 42) + " : " +
                             std::string(secret ? MaskedValue : value));
    }
    if (!Definitions.Add(key, value, secret))
        throw Exception("Duplicate Key found: \"" + key.text + "\"");
    if (secret && !listed)
        RunConsole.Secrets().Add(value);
}

void TTemplateEngine::AddSecretReferences(std::string_view text,
                                          const std::vector<std::string>& environment) {
    for (std::string_view value : ReferencedSecretValues(text, environment))
        RunConsole.Secrets().Add(value);
}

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

// Output goes out in pieces of this size or a line more: large enough that writing costs little, small
// enough to stay in the processor's cache.
constexpr std::size_t PieceSize = 1 << 17;

} // namespace

void TTemplateEngine::ExpandKeys(const char* begin, const char* end, const char*& dollar,
                                 const char* searchEnd, TPieceBuffer& out, SecretHandling secrets,
                                 TStrictFindings* findings) const {
    const std::size_t start = out.Size();
    const char* copied = begin;
    while (dollar < end) {
        const char* next = dollar + 1;
        if (next < end && *next == '{') {
            if (const char* close = ClosingBrace(next + 1, end)) {
                const std::string_view key(next + 1, close);
                const std::ptrdiff_t index = Definitions.Find(key);
                if (index >= 0) {
                    const auto entry = static_cast<std::size_t>(index);
                    const bool secret = Definitions.HoldsSecret(entry);
                    if (secret && secrets.used != nullptr)
                        *secrets.used = true;
                    out.Append(copied, static_cast<std::size_t>(dollar - copied));
                    out.Append(secret && secrets.mask ? MaskedValue : Definitions.Value(entry));
                    copied = close + 1;
                } else if (findings != nullptr && HasLoadedPrefix(key)) {
                    // Its position in the line as the key pass leaves it.
                    const auto position = out.Size() - start + static_cast<std::size_t>(dollar - copied);
                    findings->UndefinedKey(std::string_view(dollar, close + 1), position);
                }
                // A "$" inside the run cannot start a placeholder, so the search goes on after it.
                next = close + 1;
            }
        }
        dollar = FindDollar(next, searchEnd);
    }
    out.Append(copied, static_cast<std::size_t>(end - copied));
}

void TTemplateEngine::ExpandInto(const char* begin, const char* end, const char*& dollar,
                                 const char* searchEnd, TPieceBuffer& out, DateScratch& scratch,
                                 SecretHandling secrets, TStrictFindings* findings) const {
    if (dollar >= end) {
        out.Append(begin, static_cast<std::size_t>(end - begin)); // no "$": no placeholder of either kind
        return;
    }
    const std::size_t start = out.Size();
    ExpandKeys(begin, end, dollar, searchEnd, out, secrets, findings);
    // The date pass reads the key pass's result; most texts hold no "${dt" and skip it.
    if (Options.NoDate || !MayHoldDatePlaceholder(out.ViewFrom(start)))
        return;
    scratch.keyed.assign(out.ViewFrom(start));
    out.Truncate(start);
    scratch.dated.clear();
    ExpandDates(scratch.keyed, scratch.dated, findings);
    out.Append(scratch.dated);
}

void TTemplateEngine::ExpandDates(std::string_view text, std::string& out, TStrictFindings* findings) const {
    if (findings == nullptr) {
        ExpandDatePlaceholders(text, out, Dates);
        return;
    }
    ExpandDatePlaceholders(text, out, Dates, [findings](std::string_view placeholder, std::size_t position) {
        findings->BadDate(placeholder, position);
    });
}

std::string TTemplateEngine::ExpandWith(std::string_view text, SecretHandling secrets,
                                        TStrictFindings* findings) const {
    TPieceBuffer out;
    DateScratch scratch;
    const char* end = text.data() + text.size();
    const char* dollar = FindDollar(text.data(), end);
    ExpandInto(text.data(), end, dollar, end, out, scratch, secrets, findings);
    return std::string(out.View());
}

std::string TTemplateEngine::ExpandText(std::string_view text, bool* usedSecret,
                                        TStrictFindings* findings) const {
    return ExpandWith(text, SecretHandling{false, usedSecret}, findings);
}

std::string TTemplateEngine::ExpandTextShown(std::string_view text) const {
    return ExpandWith(text, SecretHandling{true, nullptr}, nullptr);
}

void TTemplateEngine::ExpandLines(std::string_view lines, std::string_view lineEnd, TPieceBuffer& out,
                                  DateScratch& scratch, TStrictFindings* findings) const {
    if (lines.empty())
        return;
    const char* const linesEnd = lines.data() + lines.size();
    // One search for "$" runs through all the lines: a line before the next "$" is copied as it is.
    const char* dollar = FindDollar(lines.data(), linesEnd);
    ForEachLine(lines, [&](std::string_view line) {
        if (findings != nullptr)
            findings->NextLine();
        const char* const begin = line.data();
        const char* const end = begin + line.size();
        if (dollar >= end) {
            char* to = out.Room(line.size() + lineEnd.size());
            std::memcpy(to, begin, line.size());
            std::memcpy(to + line.size(), lineEnd.data(), lineEnd.size());
            out.Advance(line.size() + lineEnd.size());
            return;
        }
        ExpandInto(begin, end, dollar, linesEnd, out, scratch, SecretHandling{}, findings);
        out.Append(lineEnd);
    });
}

void TTemplateEngine::GenerateFile(const std::string& inputFileName, const std::string& outputFileName) {
    RunConsole.WriteProgressLine("Parsing input file \"" + inputFileName + "\" ...");
    // The template is read, expanded and written a piece at a time; the output is put in place only
    // once the template has been read to its end (or its first NUL), so a failed read changes nothing.
    // Under -strict the output is opened only once the whole template has passed, since opening a
    // device or a file written in place already changes it; until then the expansion is kept whole.
    std::optional<TStrictFindings> findings;
    if (Options.Strict)
        findings.emplace(inputFileName);
    TStrictFindings* const found = findings ? &*findings : nullptr;
    const std::string_view lineEnd = Options.LfLineEnds ? "\n" : "\r\n";
    TGeneratedOutput output(System.files, outputFileName);
    TPieceBuffer piece(PieceSize + (1 << 16));
    DateScratch scratch;
    TByteOrderMarkReader start(true); // a UTF-8 mark is the template's own choice, copied as it stands
    TLineJoiner joiner;
    const auto take = [&](std::string_view bytes) {
        joiner.Add(bytes, [&](std::string_view lines) {
            if (!output.Failed())
                ExpandLines(lines, lineEnd, piece, scratch, found);
        });
        if (!findings && piece.Size() >= PieceSize) {
            output.Write(piece.View());
            piece.Clear();
        }
        return !joiner.Ended() && !start.Refused();
    };
    const auto readPiece = [&](std::string_view bytes) { return take(start.Add(bytes)); };
    const Os::ErrorCode code = IsStandardStreamName(inputFileName)
                                   ? System.files.ReadStandardInputInPieces(readPiece)
                                   : System.files.ReadFileInPieces(inputFileName, readPiece);
    if (code != 0)
        ThrowCannotOpen(System.files, inputFileName, code);
    take(start.Finish());
    if (start.Refused())
        start.ThrowRefused(inputFileName);
    ExpandLines(joiner.Rest(), lineEnd, piece, scratch, found);
    RunConsole.WriteProgressLine("Writing output file \"" + outputFileName + "\" ...");
    if (findings)
        findings->ThrowIfAny();
    output.Finish(piece.View());
}
