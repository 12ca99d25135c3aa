/*
 * Judges the placeholders a template or command line leaves unfilled, and turns them into report
 * lines and one exception. TLoadedPrefixes answers whether a key belongs to a loaded prefix or
 * looks like a typo of one; TStrictFindings uses those answers to decide what to record. NextLine
 * has to come before the findings of a line, since positions, columns and replacements refer to
 * the current line. Everything recorded passes through Note, which counts it and keeps the
 * earliest findings in template order. Reporting comes last, because it ends by throwing.
 */
#include "engine/StrictCheck.h"

#include "os/Platform.h"
#include "util/Exceptions.h"
#include "util/TextRoutines.h"

#include <algorithm>
#include <cstddef>
#include <utility>

// Skips the common start, then tests what one mistake could leave behind it. Equal texts give
// false: there is no mistake to correct.
bool OneMistakeApart(std::string_view a, std::string_view b) {
    if (a.size() > b.size())
        std::swap(a, b);
    if (b.size() - a.size() > 1)
        return false;
    std::size_t same = 0;
    while (same < a.size() && a[same] == b[same])
        ++same;
    // With lengths one apart, the extra byte of `b` must be the first one that differs, so the
    // rest must match once it is skipped: "ev" and "env" share "e", then "v" equals "v".
    if (a.size() < b.size())
        return a.substr(same) == b.substr(same + 1);
    if (same == a.size())
        return false;
    if (a.substr(same + 1) == b.substr(same + 1))
        return true;
    // Two neighbours swapped: "evn" and "env" differ from index 1, where "vn" mirrors "nv". The
    // length test comes first because it guards the reads at same + 1.
    return same + 1 < a.size() && a[same] == b[same + 1] && a[same + 1] == b[same] &&
           a.substr(same + 2) == b.substr(same + 2);
}

namespace {

std::string DidYouMean(const std::string& placeholder) {
    return ": did you mean " + placeholder + "?";
}

// A prefix this short is a letter away from almost any short word.
constexpr std::size_t ShortPrefix = 3;

// An unclosed placeholder is shown up to the first blank, "$" or "{", and no longer than this after "${".
constexpr std::size_t ShownUnclosed = 40;

} // namespace

std::string FindingLine(const std::string& text, const std::string& meant) {
    std::string line = "-strict: " + text;
    if (!meant.empty())
        line += DidYouMean(meant);
    return line;
}

void AddNotListed(std::vector<std::string>& lines, std::size_t total, std::size_t listed) {
    if (total > listed)
        lines.push_back("-strict: " + std::to_string(total - listed) + " more not listed");
}

void ReportFindings(TConsole& console, const std::vector<std::string>& lines, const std::string& error) {
    // An error report: never left out under -quiet, and on both streams as the error line is.
    for (const std::string& line : lines)
        console.WriteErrorStreamLine(line);
    // Skipped when standard output carries data, so that report lines do not mix with it.
    if (!console.StandardOutputIsData())
        for (const std::string& line : lines)
            console.WriteLine(line);
    throw Exception(error);
}

void TLoadedPrefixes::Add(const std::string& prefix, TSource source) {
    // Set before the duplicate test below, so an environment's empty prefix counts even when a
    // definition file loaded the empty prefix first.
    EnvironmentUnprefixed = EnvironmentUnprefixed || (source == TSource::Environment && prefix.empty());
    std::string folded = Os::FoldedKey(prefix);
    Longest = std::max({Longest, prefix.size(), folded.size()});
    // A prefix that folds like an earlier one is dropped, and the first spelling stays the one
    // suggested. The set and the list thus hold the same folded forms.
    if (Folded.insert(folded).second)
        InOrder.push_back(Prefix{prefix, std::move(folded), AsciiLowered(prefix)});
}

// The set turns away unknown texts before the list is walked. The pointer leads into InOrder, so a
// later Add may invalidate it.
const TLoadedPrefixes::Prefix* TLoadedPrefixes::Find(std::string_view text) const {
    const std::string folded = Os::FoldedKey(text);
    if (!Folded.contains(folded))
        return nullptr;
    for (const Prefix& prefix : InOrder) {
        if (prefix.folded == folded)
            return &prefix;
    }
    return nullptr;
}

bool TLoadedPrefixes::BeginsKey(std::string_view key) const {
    // Prefixes may hold periods, so every "." of the key may end one. Folding may change a text's
    // length a little, never by this much: a long key is not folded again at each of its periods.
    const std::size_t reach = 4 * Longest + 4;
    for (std::size_t dot = key.find('.'); dot != std::string_view::npos && dot <= reach;
         dot = key.find('.', dot + 1)) {
        if (Folded.contains(Os::FoldedKey(key.substr(0, dot))))
            return true;
    }
    return false;
}

// A candidate that is defined is returned at once; otherwise the first one from a prefix of at
// least ShortPrefix bytes is remembered. For "evn.port" with "env" loaded, "${env.port}" is
// returned even when it is not defined, unless a defined candidate turns up later.
std::optional<std::string> TLoadedPrefixes::Correction(std::string_view key,
                                                       const TDefinitionStore& definitions) const {
    const std::size_t reach = 4 * Longest + 8;
    std::optional<std::string> guess;
    for (std::size_t dot = key.find('.'); dot != std::string_view::npos && dot <= reach;
         dot = key.find('.', dot + 1)) {
        const std::string typed = AsciiLowered(key.substr(0, dot));
        for (const Prefix& prefix : InOrder) {
            if (prefix.lowered.empty() || !OneMistakeApart(typed, prefix.lowered))
                continue;
            std::string meant = prefix.written;
            meant.append(key.substr(dot));
            if (definitions.Find(meant) >= 0)
                return "${" + meant + "}";
            if (!guess && prefix.lowered.size() >= ShortPrefix)
                guess = "${" + meant + "}";
        }
    }
    // Runs before the guess is returned, so a defined key reached by changing "_" to "." wins over
    // an undefined guess.
    for (std::size_t line = key.find('_'); line != std::string_view::npos && line <= reach;
         line = key.find('_', line + 1)) {
        if (Find(key.substr(0, line)) == nullptr)
            continue;
        std::string meant(key);
        meant[line] = '.';
        if (definitions.Find(meant) >= 0)
            return "${" + meant + "}";
    }
    return guess;
}

std::optional<std::string> TLoadedPrefixes::WithEnvironmentPrefix(std::string_view key,
                                                                  const TDefinitionStore& definitions) const {
    if (!EnvironmentUnprefixed)
        return std::nullopt;
    const std::ptrdiff_t index = definitions.Find("." + std::string(key));
    if (index < 0)
        return std::nullopt;
    // Shows the key as the store spells it, not as it was typed.
    return "${" + std::string(definitions.Key(static_cast<std::size_t>(index))) + "}";
}

void TStrictFindings::NextLine(std::string_view line) {
    ++Line;
    LineText = line;
    LineReplacements.clear();
}

void TStrictFindings::KeyNotFound(std::string_view placeholder, std::size_t position) {
    // Cuts "${" and "}" off: the 11 bytes of "${env.port}" give the 8 of "env.port". The
    // placeholder must come with both.
    const std::string_view key = placeholder.substr(2, placeholder.size() - 3);
    if (Prefixes.BeginsKey(key)) {
        Note("Undefined key ", placeholder, position);
        return;
    }
    // A placeholder with a default is left alone only when its prefix is not loaded: the key before
    // ":-" may still be a typo of a loaded one, and the placeholder meant keeps the default.
    const std::size_t marker = key.find(":-");
    const auto keepingDefault = [&](std::string meant) {
        // Puts the default back before the closing brace: for "evn.port:-80", "${env.port}"
        // becomes "${env.port:-80}".
        if (marker != std::string_view::npos)
            meant.insert(meant.size() - 1, key.substr(marker));
        return DidYouMean(meant);
    };
    // When neither lookup below suggests anything, the placeholder is not recorded or counted, as
    // it may be meant for another tool.
    if (std::optional<std::string> meant = Prefixes.Correction(key.substr(0, marker), Definitions)) {
        Note("Mistyped prefix ", placeholder, position, keepingDefault(*meant));
    } else if (std::optional<std::string> meant =
                   Prefixes.WithEnvironmentPrefix(key.substr(0, marker), Definitions)) {
        Note("Undefined key ", placeholder, position, keepingDefault(*meant));
    }
}

void TStrictFindings::AmbiguousKey(std::string_view placeholder, std::size_t position,
                                   std::string_view variables) {
    Note("Ambiguous key ", placeholder, position,
         ": the environment variables " + std::string(variables) + " have different values");
}

void TStrictFindings::NoClosingBrace(std::string_view rest, std::size_t position) {
    // The key pass takes no "${" that meets "{" before "}" for a placeholder, whatever follows.
    if (!Prefixes.BeginsKey(rest.substr(2, rest.find('{', 2) - 2)))
        return;
    // Past the listed findings the text would be thrown away, so the masking is spared and only
    // the count grows.
    if (!IsListed(position)) {
        Note("Unclosed placeholder ", rest.substr(0, 2), position); // counted only
        return;
    }
    const std::string_view run = rest.substr(0, rest.find_first_of(" \t${", 2));
    const std::size_t length = std::min(run.size(), 2 + ShownUnclosed);
    // Masked here, where the whole rest of the line is known: a secret cut short shows no start of itself.
    std::string shown = Secrets.ApplyToCut(rest, length);
    // The dots mark a cut at the length limit only; a run that ended at a blank, "$" or "{" is
    // shown without them.
    if (run.size() > length)
        shown.append("...");
    Note("Unclosed placeholder ", shown, position);
}

// Calls must come from left to right with positions in the line as written, because
// TemplatePosition adds up the shifts in that order.
void TStrictFindings::Replaced(std::size_t position, std::size_t length, std::size_t valueLength) {
    LineReplacements.push_back(Replacement{position, length, valueLength});
}

void TStrictFindings::BadDate(std::string_view placeholder, std::size_t position) {
    Note("Bad date placeholder ", placeholder, TemplatePosition(position));
}

// Walks the replacements, keeping both lines in step. With 10 bytes at 4 replaced by 3, position 9
// lies 2 past the value's end at 7 and maps to 14 + 2 = 16, while position 5 lies inside the value
// and maps to 4.
std::size_t TStrictFindings::TemplatePosition(std::size_t position) const {
    std::size_t templateStart = 0; // of the text between two replacements, and where it now stands
    std::size_t keyedStart = 0;
    for (const Replacement& replaced : LineReplacements) {
        const std::size_t valueStart = keyedStart + (replaced.position - templateStart);
        if (position < valueStart)
            break;
        if (position < valueStart + replaced.valueLength)
            return replaced.position;
        templateStart = replaced.position + replaced.length;
        keyedStart = valueStart + replaced.valueLength;
    }
    return templateStart + (position - keyedStart);
}

namespace {
// `finding` is auto because the Finding type is private to TStrictFindings and cannot be named
// here.
bool Before(std::size_t line, std::size_t column, const auto& finding) {
    return line < finding.line || (line == finding.line && column < finding.column);
}
} // namespace

std::size_t TStrictFindings::Column(std::size_t position) const {
    return (ColumnsBefore != nullptr ? ColumnsBefore(LineText.substr(0, position)) : position) + 1;
}

// Must agree with the test in Note: a finding at the same place as the last listed one goes after
// it, and so is not listed.
bool TStrictFindings::IsListed(std::size_t position) const {
    return First.size() < Listed || Before(Line, Column(position), First.back());
}

// `kind` is kept as a pointer, so it must outlive the findings, as a string literal does.
void TStrictFindings::Note(const char* kind, std::string_view placeholder, std::size_t position,
                           std::string detail) {
    ++Total;
    const std::size_t column = Column(position);
    // Findings come line by line; within a line the date pass reports after the key pass.
    const auto at = std::upper_bound(First.begin(), First.end(), column,
                                     [&](std::size_t c, const Finding& f) { return Before(Line, c, f); });
    if (at == First.end() && First.size() >= Listed)
        return;
    // A date finding at column 5 goes ahead of a key finding at column 12 of the same line. If the
    // list was full, its last entry then drops out but stays in Total.
    First.insert(at, Finding{Line, column, kind, std::string(placeholder), std::move(detail)});
    if (First.size() > Listed)
        First.pop_back();
}

std::string TStrictFindings::Where(const Finding& finding) const {
    if (!FileName)
        return " in the command line";
    return " in \"" + *FileName + "\", line " + std::to_string(finding.line);
}

std::vector<std::string> TStrictFindings::Lines() const {
    std::vector<std::string> lines;
    for (const Finding& finding : First)
        lines.push_back(FindingLine(std::string(finding.kind) + finding.placeholder + Where(finding) +
                                        ", column " + std::to_string(finding.column) + finding.detail,
                                    ""));
    AddNotListed(lines, Total, First.size());
    return lines;
}

void TStrictFindings::ReportIfAny(TConsole& console) const {
    if (Total != 0)
        ReportAll({this}, console);
}

// `found` must not be empty, and its first element must hold a finding, as both are read with
// front(). The listing limit applies to each template, not to the whole report.
void TStrictFindings::ReportAll(const std::vector<const TStrictFindings*>& found, TConsole& console) {
    std::vector<std::string> lines;
    std::size_t total = 0;
    for (const TStrictFindings* findings : found) {
        const std::vector<std::string> more = findings->Lines();
        lines.insert(lines.end(), more.begin(), more.end());
        total += findings->Total;
    }
    const TStrictFindings& first = *found.front();
    const Finding& finding = first.First.front();
    const std::string inFiles = found.size() > 1 ? " in " + std::to_string(found.size()) + " files" : "";
    ReportFindings(console, lines,
                   std::string(finding.kind) + finding.placeholder + first.Where(finding) +
                       " (-strict: " + std::to_string(total) +
                       (total == 1 ? " placeholder" : " placeholders") + " not filled" + inFiles + ")");
}
