// "-strict": the prefixes a run loaded, and what the check finds in a template or a command line
// against them. The engine's passes tell the findings what they meet; the findings decide what it is.
#pragma once

#include "engine/DefinitionStore.h"
#include "util/Console.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// True when one letter added, dropped, changed, or two neighbours swapped turn `a` into `b`.
bool OneMistakeApart(std::string_view a, std::string_view b);

// A line of a "-strict" report: "-strict: " and the text, then ": did you mean <meant>?" when the
// text probably meant is known.
std::string FindingLine(const std::string& text, const std::string& meant);
// Adds the line that counts the findings not listed, when there are any.
void AddNotListed(std::vector<std::string>& lines, std::size_t total, std::size_t listed);
// Writes the lines of a "-strict" report on standard error and then on standard output, and raises
// the error.
[[noreturn]] void ReportFindings(TConsole& console, const std::vector<std::string>& lines,
                                 const std::string& error);

// The prefixes that "-D", "-E" or FILLVAR loaded, compared as keys are, without regard to case.
class TLoadedPrefixes {
public:
    // What loaded a prefix.
    enum class TSource { DefinitionFile, Environment };
    void Add(const std::string& prefix, TSource source = TSource::DefinitionFile);

    // True when the key begins with a loaded prefix and a ".".
    bool BeginsKey(std::string_view key) const;

    // The placeholder the key was probably meant for when it is one typing mistake away from a key of a
    // loaded prefix: a letter of the prefix added, dropped, changed or two neighbours swapped ("evn.port"
    // for "env.port"), or "_" typed for the "." after it ("env_port"). A prefix of one or two letters is
    // a letter away from almost any short word, so it is suggested only when the key it gives is
    // defined, as is every "_" for "."; the empty prefix never is.
    std::optional<std::string> Correction(std::string_view key, const TDefinitionStore& definitions) const;
    // The key as the empty prefix of an environment gives it, when it is defined: "${DATABASE_URL}",
    // written for other tools, for "${.database_url}".
    std::optional<std::string> WithEnvironmentPrefix(std::string_view key,
                                                     const TDefinitionStore& definitions) const;

private:
    struct Prefix {
        std::string written; // as the option gave it, for the suggestion
        std::string folded;
        // Letters in one case, byte for byte, for counting typing mistakes: the folded form is a
        // sort key on some systems, whose bytes do not stand for letters.
        std::string lowered;
    };
    // The loaded prefix, as written, equal to `text`, or null.
    const Prefix* Find(std::string_view text) const;

    std::vector<Prefix> InOrder;            // the first loaded is the first suggested
    std::unordered_set<std::string> Folded; // thousands of -D options stay linear
    std::size_t Longest = 0;                // no longer text needs folding to compare
    bool EnvironmentUnprefixed = false;     // an environment was loaded under the empty prefix
};

// What "-strict" found: each finding with its file, line and column (from 1, in the template as
// written: bytes, or UTF-16 units in a UTF-16 template), the first few listed, all of them counted.
class TStrictFindings {
public:
    // Findings in the command line of "-C" when `fileName` is not given, else in the lines of that
    // template file, named as it was passed. The prefixes, the definitions and the secrets (which a
    // placeholder shown cut short must not split) must outlive the findings.
    TStrictFindings(const TLoadedPrefixes& prefixes, const TDefinitionStore& definitions,
                    const TSecretMask& secrets, std::optional<std::string> fileName = std::nullopt)
        : Prefixes(prefixes), Definitions(definitions), Secrets(secrets), FileName(std::move(fileName)) {}

    // Moves on to the next line of the template, which stays where it is while its findings come.
    void NextLine(std::string_view line = {});
    // Columns are then the count of `columnsBefore` of the line's text before a finding, plus one,
    // rather than bytes: characters, in a template read from UTF-16.
    void CountColumnsWith(std::size_t (*columnsBefore)(std::string_view)) { ColumnsBefore = columnsBefore; }

    // From the key pass, at `position` bytes into the line: a placeholder whose key is no definition
    // and that no default filled.
    void KeyNotFound(std::string_view placeholder, std::size_t position);
    // ... a "${" whose text up to the line end (`rest`) holds no "}" before the next "{".
    void NoClosingBrace(std::string_view rest, std::size_t position);
    // ... a placeholder of a key that the environment `variables` give different values.
    void AmbiguousKey(std::string_view placeholder, std::size_t position, std::string_view variables);
    // ... a placeholder of `length` bytes replaced by a value of `valueLength` bytes.
    void Replaced(std::size_t position, std::size_t length, std::size_t valueLength);
    // From the date pass, at `position` in the line as the key pass left it: a placeholder that gave
    // its error text.
    void BadDate(std::string_view placeholder, std::size_t position);

    std::size_t Count() const { return Total; }

    // When anything was found: writes a line for each of the first findings and one for the count of
    // the rest, on standard error and then on standard output, and raises the error that names the
    // first finding and the count.
    void ReportIfAny(TConsole& console) const;
    // The same for the findings of several templates, each with something found, one after the other;
    // the error names the first finding and the count of all.
    [[noreturn]] static void ReportAll(const std::vector<const TStrictFindings*>& found, TConsole& console);

    // The lines ReportIfAny writes.
    std::vector<std::string> Lines() const;

    // At most this many findings are listed.
    static constexpr std::size_t Listed = 20;

private:
    struct Finding {
        std::size_t line = 0;
        std::size_t column = 0;
        const char* kind = "";
        std::string placeholder;
        std::string detail; // what the line adds after the place: ": did you mean ...?", or empty
    };
    void Note(const char* kind, std::string_view placeholder, std::size_t position, std::string detail = {});
    // The column of a position in the current line, counted from 1.
    std::size_t Column(std::size_t position) const;
    // True when a finding at `position` of the current line is among the first, listed ones.
    bool IsListed(std::size_t position) const;
    // " in "<file>", line <n>" or " in the command line".
    std::string Where(const Finding& finding) const;
    // The position in the template of a position in the line as the key pass left it: a value's
    // bytes stand where its placeholder does.
    std::size_t TemplatePosition(std::size_t position) const;

    const TLoadedPrefixes& Prefixes;
    const TDefinitionStore& Definitions;
    const TSecretMask& Secrets;
    std::optional<std::string> FileName;
    std::size_t Line = 0;
    std::string_view LineText;
    std::size_t (*ColumnsBefore)(std::string_view) = nullptr;
    std::size_t Total = 0;
    std::vector<Finding> First; // in template order, at most `Listed`
    struct Replacement {
        std::size_t position;
        std::size_t length;
        std::size_t valueLength;
    };
    std::vector<Replacement> LineReplacements; // of the current line, left to right
};
