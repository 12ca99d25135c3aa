// The template engine: the definition store and the expansion of texts, files and command lines.
#pragma once

#include "dates/DatePass.h"
#include "engine/DefinitionStore.h"
#include "engine/EngineOptions.h"
#include "engine/Expansion.h"
#include "engine/GeneratedOutput.h"
#include "engine/OverrideFindings.h"
#include "engine/StrictCheck.h"
#include "os/Services.h"
#include "util/Console.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
    // kept from the console when it is not empty and `secret`, or else when the definition is secret by
    // its name (and for some names its value: util/SecretKeys.h).
    void AddDefinition(const std::string& key, std::string_view value);
    void AddDefinition(const TDefinitionKey& key, std::string_view value);
    void AddDefinition(const TDefinitionKey& key, std::string_view value, bool secret);
    // Lists and stores a key that several environment variables give different values: a placeholder
    // that uses it fails the run, naming `variables` ("HTTP_PROXY and http_proxy").
    void AddAmbiguousDefinition(const TDefinitionKey& key, const std::string& variables);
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
    // Findings of "-strict" against the prefixes loaded so far: in the command line, or in the lines of
    // the template file named.
    TStrictFindings StrictFindings(std::optional<std::string> fileName = std::nullopt) const {
        return TStrictFindings(LoadedPrefixes, Definitions, RunConsole.Secrets(), std::move(fileName));
    }
    // The same expansion as a person may see it: secret values shown as "********".
    std::string ExpandTextShown(std::string_view text) const;

    // Reads the input as lines, expands each and writes the output with CR LF line ends (LF under
    // "-lf"). Under "-strict" nothing is written when a placeholder could not be filled.
    void GenerateFile(const std::string& inputFileName, const std::string& outputFileName);

    // Fills every file under the input folder into the same name under the output folder, all or
    // nothing: each into a temporary file first, put in place only once every one has been filled.
    void GenerateFolder(const std::string& inputFolder, const std::string& outputFolder);

    // Adds every name=value line of a definition file under "<prefix>.".
    void LoadDefinitionFile(const std::string& prefix, const std::string& fileName);

    // Adds every environment variable as "<prefix>.<lower-case name>".
    void LoadEnvironment(const std::string& prefix);

    // Gives every key that a name=value line of the override file defines under "<prefix>." the line's
    // value, or adds it where no such key is stored; a key twice in one file is a duplicate. Override
    // files come after every other load.
    void LoadOverrideFile(const std::string& prefix, const std::string& fileName);
    // After the last override file: their prefixes count as loaded from now on, and under "-strict" a
    // key of theirs that replaced nothing of a loaded prefix fails the run.
    void FinishOverrides();

    // Expands the command template, runs it as a child process and sets `end` to how the child ended,
    // as soon as it has (a failure after that leaves it set). Under "-strict" no child is started when a
    // placeholder could not be filled.
    void ExecuteCommand(const std::string& commandTemplate, Os::ProcessEnd& end);

private:
    // Makes the console hide a line of a private key that a definition file holds on lines of its own.
    void HideKeyBlockLine(std::string_view line);
    // Lists the new value of the definition at `index` under -debug/-test, then stores it; the value is
    // kept from the console when it is not empty and `secret` or the one it replaces was secret.
    void ReplaceDefinition(std::size_t index, const std::string& key, std::string_view value, bool secret);
    // Stores the definition; raises on a duplicate key.
    void Store(const TDefinitionKey& key, std::string_view value, TDefinitionStore::TKind kind);
    // ExpandText with the secret handling given.
    std::string ExpandWith(std::string_view text, TExpansion::SecretHandling secrets,
                           TStrictFindings* findings) const;
    // The expansion of a template, gathering `findings` when given.
    TExpansion TemplateExpansion(TStrictFindings* findings) const;
    // Reads the template and expands it into `output`, written piece by piece unless the expansion
    // gathers findings; the last piece stays in the expansion's buffer. True when a NUL ended the
    // content before the end of the file.
    bool ExpandTemplate(const std::string& inputFileName, TGeneratedOutput& output,
                        TExpansion& expansion) const;
    // Where date placeholders are written from, or null under "-nodate".
    const TDateContext* DatesUsed() const { return Options.NoDate ? nullptr : &Dates; }

    Os::Services System;
    TEngineOptions Options;
    TDefinitionStore Definitions;
    TConsole& RunConsole;
    TLoadedPrefixes LoadedPrefixes; // what "-D", "-E" and FILLVAR loaded, for "-strict" and defaults
    // What the override files need to know of the loads before them.
    struct TOverrides {
        std::optional<std::size_t> BaseCount; // definitions before the first override file
        std::vector<std::string> Prefixes;    // loaded once all override files are in
        TOverrideFindings Findings;
    } Overrides;
    TDateContext Dates;
};
