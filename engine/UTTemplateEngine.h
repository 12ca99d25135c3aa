// The template engine: the definition store and the expansion of texts, files and command lines.
#pragma once

#include "dates/DatePass.h"
#include "engine/DefinitionStore.h"
#include "engine/EngineOptions.h"
#include "engine/PieceBuffer.h"
#include "engine/StrictCheck.h"
#include "os/Services.h"
#include "util/Console.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

class TTemplateEngine {
public:
    // The run works with the files and the environment of `services`. Every line of the run goes to
    // `console`, which must outlive the engine; the date placeholders are written with `dates`, whose
    // locale settings must outlive it too.
    TTemplateEngine(TEngineOptions options, TConsole& console, TDateContext dates, Os::Services services)
        : System(services), Options(options), RunConsole(console), Dates(std::move(dates)) {}

    // Lists the definition under -debug/-test, then stores it; raises on a duplicate key. The value is
    // kept from the console when it is not empty and `secret`, or else the key is secret by its words.
    void AddDefinition(const std::string& key, std::string_view value);
    void AddDefinition(const TDefinitionKey& key, std::string_view value);
    void AddDefinition(const TDefinitionKey& key, std::string_view value, bool secret);
    std::size_t DefinitionCount() const { return Definitions.Count(); }

    // The console every line of the run goes to. The engine makes it hide the secret values it meets:
    // those of secret definitions, and those of the process environment's secret variables.
    TConsole& Console() { return RunConsole; }
    // Makes the console hide the value of every secret variable of the process environment, loaded or
    // not: the shell or a %NAME% reference may put it into any line.
    void HideSecretEnvironment();

    // The text with its key placeholders (then its date placeholders) replaced. `usedSecret`, when
    // given, tells whether a secret value went into the result; `findings`, when given, gathers what
    // "-strict" refuses.
    std::string ExpandText(std::string_view text, bool* usedSecret = nullptr,
                           TStrictFindings* findings = nullptr) const;
    // The same expansion as a person may see it: secret values shown as "********".
    std::string ExpandTextShown(std::string_view text) const;

    // Reads the input as lines, expands each and writes the output with CR LF line ends (LF under
    // "-lf"). Under "-strict" nothing is written when a placeholder could not be filled.
    void GenerateFile(const std::string& inputFileName, const std::string& outputFileName);

    // Adds every name=value line of a definition file under "<prefix>.".
    void LoadDefinitionFile(const std::string& prefix, const std::string& fileName);

    // Adds every environment variable as "<prefix>.<lower-case name>".
    void LoadEnvironment(const std::string& prefix);

    // Expands the command template, runs it as a child process and gives the child's exit code. Under
    // "-strict" no child is started when a placeholder could not be filled.
    std::uint32_t ExecuteCommand(const std::string& commandTemplate);

private:
    // How the key pass treats secret values.
    struct SecretHandling {
        bool mask = false;    // insert "********" for a non-empty secret value
        bool* used = nullptr; // set when a secret value was inserted
    };
    // Work buffers of the date pass, kept from one text to the next.
    struct DateScratch {
        std::string keyed; // a text after the key pass
        std::string dated; // the same after the date pass
    };
    // Appends the expansion of the text [begin, end) to `out`. `dollar` is the first "$" at or after
    // `begin` before `searchEnd` (or `searchEnd`); the search for "$" runs on to `searchEnd`, past the
    // text, and `dollar` is left at the first "$" after the text. `findings`, when given, hears of what
    // "-strict" refuses.
    void ExpandInto(const char* begin, const char* end, const char*& dollar, const char* searchEnd,
                    TPieceBuffer& out, DateScratch& scratch, SecretHandling secrets,
                    TStrictFindings* findings) const;
    // The key pass of ExpandInto.
    void ExpandKeys(const char* begin, const char* end, const char*& dollar, const char* searchEnd,
                    TPieceBuffer& out, SecretHandling secrets, TStrictFindings* findings) const;
    // The date pass over `text`, appended to `out`; `findings` hears of placeholders that failed.
    void ExpandDates(std::string_view text, std::string& out, TStrictFindings* findings) const;
    // Appends the expansion of each line of `lines` (whole lines), each followed by `lineEnd`.
    void ExpandLines(std::string_view lines, std::string_view lineEnd, TPieceBuffer& out,
                     DateScratch& scratch, TStrictFindings* findings) const;
    // ExpandText with the secret handling given.
    std::string ExpandWith(std::string_view text, SecretHandling secrets, TStrictFindings* findings) const;
    // True when the key begins with a loaded prefix and a ".", the prefix compared as keys are.
    bool HasLoadedPrefix(std::string_view key) const;
    // Remembers a prefix that "-D", "-E" or FILLVAR loaded, for "-strict".
    void NoteLoadedPrefix(const std::string& prefix);

    Os::Services System;
    TEngineOptions Options;
    TDefinitionStore Definitions;
    TConsole& RunConsole;
    std::unordered_set<std::string> LoadedPrefixes; // folded: thousands of -D options stay linear
    TDateContext Dates;
};
