#include "engine/OverrideFindings.h"

#include "engine/StrictCheck.h"
#include "util/TextRoutines.h"

namespace {

// A name this short is a letter away from almost any other short name.
constexpr std::size_t ShortName = 3;

// The first of the first `baseCount` keys one typing mistake away from `key`, or empty.
std::string NearKey(std::string_view key, const TDefinitionStore& definitions, std::size_t baseCount) {
    const std::string typed = AsciiLowered(key);
    for (std::size_t index = 0; index < baseCount; ++index) {
        const std::string_view candidate = definitions.Key(index);
        // Most keys differ in length by more than one: they are passed over before any lowering.
        if (candidate.size() + 1 >= typed.size() && candidate.size() <= typed.size() + 1 &&
            OneMistakeApart(typed, AsciiLowered(candidate)))
            return std::string(candidate);
    }
    return {};
}

} // namespace

void TOverrideFindings::Note(std::string_view key, std::size_t nameLength, const std::string& fileName,
                             std::size_t line, const TDefinitionStore& definitions, std::size_t baseCount) {
    ++Total;
    if (First.size() >= Listed)
        return;
    First.push_back(Finding{std::string(key), fileName, line,
                            nameLength >= ShortName ? NearKey(key, definitions, baseCount) : std::string()});
}

std::string TOverrideFindings::Where(const Finding& finding) {
    return " in \"" + finding.fileName + "\", line " + std::to_string(finding.line);
}

std::vector<std::string> TOverrideFindings::Lines() const {
    std::vector<std::string> lines;
    for (const Finding& finding : First)
        lines.push_back(
            FindingLine("Unknown override key " + finding.key + Where(finding), finding.correction));
    AddNotListed(lines, Total, First.size());
    return lines;
}

void TOverrideFindings::ReportIfAny(TConsole& console) const {
    if (Total == 0)
        return;
    const Finding& first = First.front();
    ReportFindings(console, Lines(),
                   "Unknown override key " + first.key + Where(first) +
                       " (-strict: " + std::to_string(Total) +
                       (Total == 1 ? " override key replaces nothing)" : " override keys replace nothing)"));
}
