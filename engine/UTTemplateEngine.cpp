#include "engine/UTTemplateEngine.h"

#include "engine/GeneratedOutput.h"
#include "engine/LineFile.h"
#include "engine/SecretKeys.h"
#include "util/Console.h"
#include "util/Exceptions.h"
#include "util/RunFlags.h"
#include "util/SecretMask.h"
#include "util/TextRoutines.h"

#include <cstdint>
#include <cstring>

void TTemplateEngine::AddDefinition(const std::string& key, std::string_view value) {
    AddDefinition(Definitions.PrepareKey(key), value);
}

void TTemplateEngine::AddDefinition(const TDefinitionKey& key, std::string_view value) {
    if (DebugMode || TestMode) {
        // A secret is listed as "********" whatever its length, and is hidden from its own line on.
        const bool secret = !value.empty() && IsSecretKey(key.text);
        if (secret)
            RunConsole.Secrets().Add(value);
        RunConsole.WriteLine("Adding " + PadRight(key.text, 42) + " : " +
                             std::string(secret ? MaskedValue : value));
    }
    if (!Definitions.Add(key, value))
        throw Exception("Duplicate Key found: \"" + key.text + "\"");
    if (Definitions.HoldsSecret(Definitions.Count() - 1))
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

// True when one of the eight bytes of `word` is zero.
bool HasZeroByte(std::uint64_t word) {
    return ((word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL) != 0;
}

// The "}" that ends a key placeholder whose run starts at `run`; null when the run meets "{" or `end`.
// Eight bytes at a time while no brace is among them: a key is a few words long.
const char* ClosingBrace(const char* run, const char* end) {
    for (; end - run >= 8; run += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, run, sizeof word);
        if (HasZeroByte(word ^ 0x7B7B7B7B7B7B7B7BULL) || HasZeroByte(word ^ 0x7D7D7D7D7D7D7D7DULL))
            break;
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
                                 const char* searchEnd, TPieceBuffer& out, SecretHandling secrets) const {
    const char* copied = begin;
    while (dollar < end) {
        const char* next = dollar + 1;
        if (next < end && *next == '{') {
            if (const char* close = ClosingBrace(next + 1, end)) {
                const std::ptrdiff_t index = Definitions.Find(std::string_view(next + 1, close));
                if (index >= 0) {
                    const auto entry = static_cast<std::size_t>(index);
                    const bool secret = Definitions.HoldsSecret(entry);
                    if (secret && secrets.used != nullptr)
                        *secrets.used = true;
                    out.Append(copied, static_cast<std::size_t>(dollar - copied));
                    out.Append(secret && secrets.mask ? MaskedValue : Definitions.Value(entry));
                    copied = close + 1;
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
                                 SecretHandling secrets) const {
    if (dollar >= end) {
        out.Append(begin, static_cast<std::size_t>(end - begin)); // no "$": no placeholder of either kind
        return;
    }
    const std::size_t start = out.Size();
    ExpandKeys(begin, end, dollar, searchEnd, out, secrets);
    // The date pass reads the key pass's result; most texts hold no "${dt" and skip it.
    if (NoDateMode || !MayHoldDatePlaceholder(out.ViewFrom(start)))
        return;
    scratch.keyed.assign(out.ViewFrom(start));
    out.Truncate(start);
    scratch.dated.clear();
    ExpandDatePlaceholders(scratch.keyed, scratch.dated, Clock);
    out.Append(scratch.dated);
}

std::string TTemplateEngine::ExpandWith(std::string_view text, SecretHandling secrets) const {
    TPieceBuffer out;
    DateScratch scratch;
    const char* end = text.data() + text.size();
    const char* dollar = FindDollar(text.data(), end);
    ExpandInto(text.data(), end, dollar, end, out, scratch, secrets);
    return std::string(out.View());
}

std::string TTemplateEngine::ExpandText(std::string_view text, bool* usedSecret) const {
    return ExpandWith(text, SecretHandling{false, usedSecret});
}

std::string TTemplateEngine::ExpandTextShown(std::string_view text) const {
    return ExpandWith(text, SecretHandling{true, nullptr});
}

void TTemplateEngine::ExpandLines(std::string_view lines, TPieceBuffer& out, DateScratch& scratch) const {
    if (lines.empty())
        return;
    const char* const linesEnd = lines.data() + lines.size();
    // One search for "$" runs through all the lines: a line before the next "$" is copied as it is.
    const char* dollar = FindDollar(lines.data(), linesEnd);
    ForEachLine(lines, [&](std::string_view line) {
        const char* const begin = line.data();
        const char* const end = begin + line.size();
        if (dollar >= end) {
            char* to = out.Room(line.size() + 2);
            std::memcpy(to, begin, line.size());
            to[line.size()] = '\r';
            to[line.size() + 1] = '\n';
            out.Advance(line.size() + 2);
            return;
        }
        ExpandInto(begin, end, dollar, linesEnd, out, scratch, SecretHandling{});
        out.Append("\r\n", 2);
    });
}

void TTemplateEngine::GenerateFile(const std::string& inputFileName, const std::string& outputFileName) {
    RunConsole.WriteProgressLine("Parsing input file \"" + inputFileName + "\" ...");
    // The template is read, expanded and written a piece at a time; the output is put in place only
    // once the template has been read to its end (or its first NUL), so a failed read changes nothing.
    TGeneratedOutput output(outputFileName);
    TPieceBuffer piece(PieceSize + (1 << 16));
    DateScratch scratch;
    TLineJoiner joiner;
    const Os::ErrorCode code = Os::ReadFileInPieces(inputFileName, [&](std::string_view bytes) {
        const std::string_view lines = joiner.Add(bytes);
        if (!output.Failed())
            ExpandLines(lines, piece, scratch);
        if (piece.Size() >= PieceSize) {
            output.Write(piece.View());
            piece.Clear();
        }
        return !joiner.Ended();
    });
    if (code != 0)
        ThrowCannotOpen(inputFileName, code);
    ExpandLines(joiner.Rest(), piece, scratch);
    RunConsole.WriteProgressLine("Writing output file \"" + outputFileName + "\" ...");
    output.Finish(piece.View());
}
