#include "engine/UTTemplateEngine.h"

#include "engine/GeneratedOutput.h"
#include "engine/LineFile.h"
#include "engine/SecretKeys.h"
#include "util/Console.h"
#include "util/Exceptions.h"
#include "util/RunFlags.h"
#include "util/SecretMask.h"
#include "util/TextRoutines.h"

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
    const void* found = std::memchr(from, '$', static_cast<std::size_t>(end - from));
    return found != nullptr ? static_cast<const char*>(found) : end;
}

// The "}" that ends a key placeholder whose run starts at `run`; null when the run meets "{" or `end`.
const char* ClosingBrace(const char* run, const char* end) {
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

bool TTemplateEngine::ExpandKeys(const char* begin, const char* end, const char*& dollar,
                                 const char* searchEnd, std::string& out, SecretHandling secrets) const {
    const char* copied = begin;
    bool replaced = false;
    while (dollar < end) {
        const char* next = dollar + 1;
        if (next < end && *next == '{') {
            if (const char* close = ClosingBrace(next + 1, end)) {
                // A "$" inside the run cannot start a placeholder, so the search goes on after it.
                const std::ptrdiff_t index = Definitions.Find(std::string_view(next + 1, close));
                if (index >= 0) {
                    const auto entry = static_cast<std::size_t>(index);
                    const bool secret = Definitions.HoldsSecret(entry);
                    if (secret && secrets.used != nullptr)
                        *secrets.used = true;
                    out.append(copied, dollar);
                    if (secret && secrets.mask)
                        out.append(MaskedValue);
                    else
                        out.append(Definitions.Value(entry));
                    copied = close + 1;
                    replaced = true;
                }
                next = close + 1;
            }
        }
        dollar = FindDollar(next, searchEnd);
    }
    out.append(copied, end);
    return replaced;
}

void TTemplateEngine::ExpandInto(const char* begin, const char* end, const char*& dollar,
                                 const char* searchEnd, std::string& out, std::string& scratch,
                                 SecretHandling secrets) const {
    if (dollar >= end) {
        out.append(begin, end); // without a "$" there is no placeholder of either kind
        return;
    }
    const std::size_t start = out.size();
    ExpandKeys(begin, end, dollar, searchEnd, out, secrets);
    // The date pass reads the key pass's result; most texts hold no "${dt" and skip it.
    if (NoDateMode || !MayHoldDatePlaceholder(std::string_view(out).substr(start)))
        return;
    scratch.assign(out, start);
    out.resize(start);
    ExpandDates(scratch, out, findings);
}

void TTemplateEngine::ExpandDates(std::string_view text, std::string& out, TStrictFindings* findings) const {
    if (findings == nullptr) {
        ExpandDatePlaceholders(text, out, Clock);
        return;
    }
    ExpandDatePlaceholders(text, out, Clock, [findings](std::string_view placeholder, std::size_t position) {
        findings->BadDate(placeholder, position);
    });
}

std::string TTemplateEngine::ExpandText(std::string_view text, bool* usedSecret,
                                        TStrictFindings* findings) const {
    std::string out;
    std::string scratch;
    const char* end = text.data() + text.size();
    const char* dollar = FindDollar(text.data(), end);
    ExpandInto(text.data(), end, dollar, end, out, scratch, SecretHandling{false, usedSecret});
    return out;
}

std::string TTemplateEngine::ExpandTextShown(std::string_view text) const {
    std::string out;
    std::string scratch;
    const char* end = text.data() + text.size();
    const char* dollar = FindDollar(text.data(), end);
    ExpandInto(text.data(), end, dollar, end, out, scratch, SecretHandling{true, nullptr});
    return out;
}

void TTemplateEngine::ExpandLines(std::string_view lines, std::string& out, std::string& scratch) const {
    if (lines.empty())
        return;
    const char* const linesEnd = lines.data() + lines.size();
    // One search for "$" runs through all the lines: a line before the next "$" is copied as it is.
    const char* dollar = FindDollar(lines.data(), linesEnd);
    ForEachLine(lines, [&](std::string_view line) {
        const char* const begin = line.data();
        ExpandInto(begin, begin + line.size(), dollar, linesEnd, out, scratch, SecretHandling{});
        out.append("\r\n", 2);
    });
}

void TTemplateEngine::GenerateFile(const std::string& inputFileName, const std::string& outputFileName) {
    RunConsole.WriteProgressLine("Parsing input file \"" + inputFileName + "\" ...");
    // The template is read, expanded and written a piece at a time; the output is put in place only
    // once the template has been read to its end (or its first NUL), so a failed read changes nothing.
    TGeneratedOutput output(outputFileName);
    std::string piece;
    piece.reserve(PieceSize + (1 << 16));
    std::string scratch;
    TLineJoiner joiner;
    const Os::ErrorCode code = Os::ReadFileInPieces(inputFileName, [&](std::string_view bytes) {
        const std::string_view lines = joiner.Add(bytes);
        if (!output.Failed())
            ExpandLines(lines, piece, scratch);
        if (piece.size() >= PieceSize) {
            output.Write(piece);
            piece.clear();
        }
        return !joiner.Ended();
    });
    if (code != 0)
        ThrowCannotOpen(inputFileName, code);
    ExpandLines(joiner.Rest(), piece, scratch);
    RunConsole.WriteProgressLine("Writing output file \"" + outputFileName + "\" ...");
    output.Finish(piece);
}
