#include "engine/UTTemplateEngine.h"

#include "engine/LineFile.h"
#include "engine/OutputStream.h"
#include "engine/PlaceholderScan.h"
#include "engine/SecretKeys.h"
#include "util/Console.h"
#include "util/Exceptions.h"
#include "util/RunFlags.h"
#include "util/SecretMask.h"
#include "util/TextRoutines.h"

#include <optional>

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

void TTemplateEngine::ExpandInto(std::string_view text, std::string& out, std::string& scratch,
                                 SecretHandling secrets, TStrictFindings* findings) const {
    const std::size_t start = out.size();
    ScanPlaceholders(text, out, FindKeyPlaceholder, [&](const PlaceholderMatch& match, std::string& to) {
        const std::ptrdiff_t index = Definitions.Find(match.group1);
        if (index < 0) {
            if (findings != nullptr && HasLoadedPrefix(match.group1))
                findings->UndefinedKey(text.substr(match.start, match.length), to.size() - start);
            return false;
        }
        const auto entry = static_cast<std::size_t>(index);
        const bool secret = Definitions.HoldsSecret(entry);
        if (secret && secrets.used != nullptr)
            *secrets.used = true;
        to += (secret && secrets.mask) ? MaskedValue : Definitions.Value(entry);
        return true;
    });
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
    ExpandInto(text, out, scratch, SecretHandling{false, usedSecret}, findings);
    return out;
}

std::string TTemplateEngine::ExpandTextShown(std::string_view text) const {
    std::string out;
    std::string scratch;
    ExpandInto(text, out, scratch, SecretHandling{true, nullptr});
    return out;
}

void TTemplateEngine::GenerateFile(const std::string& inputFileName, const std::string& outputFileName) {
    RunConsole.WriteProgressLine("Parsing input file \"" + inputFileName + "\" ...");
    const std::string content = ReadFileContent(inputFileName);
    RunConsole.WriteProgressLine("Writing output file \"" + outputFileName + "\" ...");
    // The expansion goes out in pieces of about a mebibyte: the output is put in place only when
    // complete, so this is the same as one write, with a fraction of the memory. Under -strict the
    // output is opened only once the whole template has passed, since opening a device or a file
    // written in place already changes it; until then the expansion is kept whole.
    constexpr std::size_t PieceSize = 1 << 20;
    std::optional<TStrictFindings> findings;
    std::optional<TOutputStream> output;
    if (Options.Strict)
        findings.emplace(inputFileName);
    else
        output.emplace(outputFileName);
    const std::string_view lineEnd = Options.LfLineEnds ? "\n" : "\r\n";
    std::string piece;
    piece.reserve(PieceSize + 4096);
    std::string scratch;
    ForEachLine(content, [&](std::string_view line) {
        if (findings)
            findings->NextLine();
        ExpandInto(line, piece, scratch, SecretHandling{}, findings ? &*findings : nullptr);
        piece += lineEnd;
        if (output && piece.size() >= PieceSize) {
            output->Write(piece);
            piece.clear();
        }
    });
    if (findings) {
        findings->ThrowIfAny();
        output.emplace(outputFileName);
    }
    output->Write(piece);
    output->Commit();
}
