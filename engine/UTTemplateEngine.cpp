#include "engine/UTTemplateEngine.h"

#include "engine/FileMessages.h"
#include "engine/GeneratedOutput.h"
#include "engine/LineSplitting.h"
#include "engine/StandardStreams.h"
#include "engine/TextReader.h"
#include "engine/Utf16Text.h"
#include "util/Console.h"
#include "util/Exceptions.h"
#include "util/SecretKeys.h"
#include "util/SecretMask.h"
#include "util/SecretShapes.h"
#include "util/TextRoutines.h"

#include <optional>

void TTemplateEngine::AddDefinition(const std::string& key, std::string_view value) {
    AddDefinition(Definitions.PrepareKey(key), value);
}

void TTemplateEngine::AddDefinition(const TDefinitionKey& key, std::string_view value) {
    AddDefinition(key, value, IsSecretDefinition(key.text, value));
}

namespace {
// Writes a line of the -debug/-test listing: the label, the key and the value, then `tail`. The key is
// padded once it is masked (a key may hold a secret too), so that the values of all lines stand in one
// column.
void WriteListingLine(TConsole& console, std::string_view label, std::string_view key, std::string_view value,
                      std::string_view tail = {}) {
    constexpr std::uint32_t ValueColumn = 49; // "Adding " and a key of 42 characters
    const auto keyStart = static_cast<std::uint32_t>(label.size());
    const auto keyEnd = static_cast<std::uint32_t>(label.size() + key.size());
    std::string line(label);
    line.append(key).append(" : ").append(value).append(tail);
    console.WriteLine(line, TPaddedField{keyStart, keyEnd, ValueColumn - keyStart});
}
} // namespace

void TTemplateEngine::AddDefinition(const TDefinitionKey& key, std::string_view value, bool secret) {
    secret = secret && !value.empty();
    const bool listed = Options.Debug || Options.Test;
    if (listed) {
        // A secret is listed as "********" whatever its length, and is hidden from its own line on.
        if (secret)
            RunConsole.Secrets().Add(value);
        WriteListingLine(RunConsole, "Adding ", key.text, secret ? MaskedValue : value);
    }
    Store(key, value, secret ? TDefinitionStore::TKind::Secret : TDefinitionStore::TKind::Plain);
    if (secret && !listed)
        RunConsole.Secrets().Add(value);
}

void TTemplateEngine::ReplaceDefinition(std::size_t index, const std::string& key, std::string_view value,
                                        bool secret) {
    // A secret replaced, or a secret replacing (a token too, whatever its key): both values are kept from
    // the console.
    const std::string_view old = Definitions.Value(index);
    const bool hidden =
        secret || Definitions.HoldsSecret(index) || IsSecretByShape(old) || IsSecretByShape(value);
    secret = hidden && !value.empty();
    if (Options.Debug || Options.Test) {
        const std::string_view oldShown = hidden && !old.empty() ? MaskedValue : old;
        if (secret)
            RunConsole.Secrets().Add(value);
        WriteListingLine(RunConsole, "Replacing ", key, secret ? MaskedValue : value,
                         " (was " + std::string(oldShown) + ")");
    } else if (secret) {
        RunConsole.Secrets().Add(value);
    }
    Definitions.Replace(index, value, secret);
}

void TTemplateEngine::AddAmbiguousDefinition(const TDefinitionKey& key, const std::string& variables) {
    if (Options.Debug || Options.Test)
        WriteListingLine(RunConsole, "Adding ", key.text,
                         "(ambiguous: " + variables + " have different values)");
    Store(key, variables, TDefinitionStore::TKind::Ambiguous);
}

void TTemplateEngine::Store(const TDefinitionKey& key, std::string_view value, TDefinitionStore::TKind kind) {
    if (!Definitions.Add(key, value, kind))
        throw Exception("Duplicate Key found: \"" + key.text + "\"");
}

void TTemplateEngine::HideSecretEnvironment() {
    for (const std::string& entry : System.environment.EnvironmentEntries()) {
        const std::size_t equals = entry.find('=', 1); // a hidden entry's name begins with "="
        if (equals == std::string::npos)
            continue;
        const std::string_view name = std::string_view(entry).substr(0, equals);
        const std::string_view value = std::string_view(entry).substr(equals + 1);
        if (IsSecretVariable(name, value))
            RunConsole.Secrets().Add(value);
    }
}

std::string TTemplateEngine::ExpandWith(std::string_view text, TExpansion::SecretHandling secrets,
                                        TStrictFindings* findings) const {
    secrets.defaults = &RunConsole.Secrets();
    TExpansion expansion(Definitions, LoadedPrefixes, DatesUsed(), secrets, findings);
    expansion.Text(text);
    return std::string(expansion.Output().View());
}

std::string TTemplateEngine::ExpandText(std::string_view text, bool* usedSecret,
                                        TStrictFindings* findings) const {
    return ExpandWith(text, TExpansion::SecretHandling{false, usedSecret}, findings);
}

std::string TTemplateEngine::ExpandTextShown(std::string_view text) const {
    return ExpandWith(text, TExpansion::SecretHandling{true, nullptr}, nullptr);
}

void TTemplateEngine::GenerateFile(const std::string& inputFileName, const std::string& outputFileName) {
    RunConsole.WriteProgressLine("Parsing input file \"" + inputFileName + "\" ...");
    // Under -strict the output is opened only once the whole template has passed, since opening a
    // device or a file written in place already changes it; until then the expansion is kept whole.
    std::optional<TStrictFindings> findings;
    if (Options.Strict)
        findings.emplace(StrictFindings(inputFileName));
    TGeneratedOutput output(System.files, RunConsole.Secrets(), outputFileName, inputFileName);
    TExpansion expansion = TemplateExpansion(findings ? &*findings : nullptr);
    ExpandTemplate(inputFileName, output, expansion);
    RunConsole.WriteProgressLine("Writing output file \"" + outputFileName + "\" ...");
    if (findings)
        findings->ReportIfAny(RunConsole);
    output.Finish(expansion.Output().View());
}

TExpansion TTemplateEngine::TemplateExpansion(TStrictFindings* findings) const {
    return TExpansion(Definitions, LoadedPrefixes, DatesUsed(),
                      TExpansion::SecretHandling{false, nullptr, &RunConsole.Secrets()}, findings,
                      Options.OutputPieceSize + (1 << 16));
}

bool TTemplateEngine::ExpandTemplate(const std::string& inputFileName, TGeneratedOutput& output,
                                     TExpansion& expansion) const {
    // The template is read, expanded and written a piece at a time; the output is put in place only
    // once the template has been read to its end (or its first NUL), so a failed read changes nothing.
    // Under -strict the expansion is kept whole until the findings are known.
    const bool keepWhole = expansion.GathersFindings();
    const std::string_view lineEnd = Options.LfLineEnds ? "\n" : "\r\n";
    TPieceBuffer& piece = expansion.Output();
    const std::size_t bound = keepWhole ? static_cast<std::size_t>(-1) : Options.OutputPieceSize;
    TTextReader text(true); // a UTF-8 mark is the template's own choice, copied as it stands
    bool utf16 = false;
    TLineJoiner joiner;
    const auto take = [&](std::string_view bytes) {
        if (!utf16 && text.IsUtf16()) {
            // A UTF-16 template gives a UTF-16 output, and -strict counts its columns as written.
            utf16 = true;
            output.WriteUtf16(text.BigEndian());
            expansion.CountColumnsWith(Utf16Length);
        }
        // The output is written out whenever a piece of it is ready, also within a run of lines, so
        // that long values filled into many lines cannot gather the whole output in memory.
        joiner.Add(bytes, [&](std::string_view lines) {
            while (!lines.empty() && !output.Failed()) {
                lines = expansion.Lines(lines, lineEnd, bound);
                if (piece.Size() >= bound) {
                    output.Write(piece.View());
                    piece.Clear();
                }
            }
        });
        return !joiner.Ended() && !text.Stopped();
    };
    const auto readPiece = [&](std::string_view bytes) { return take(text.Add(bytes)); };
    const Os::ErrorCode code = IsStandardStreamName(inputFileName)
                                   ? System.files.ReadStandardInputInPieces(readPiece)
                                   : System.files.ReadFileInPieces(inputFileName, readPiece);
    if (code != 0)
        ThrowCannotOpen(System.files, RunConsole.Secrets(), inputFileName, code);
    take(text.Finish());
    text.ThrowIfFailed(inputFileName);
    expansion.Lines(joiner.Rest(), lineEnd);
    return joiner.Ended();
}
