#include "engine/StrictCheck.h"

#include "engine/UTTemplateEngine.h"
#include "os/OsServices.h"
#include "util/Exceptions.h"

void TStrictFindings::UndefinedKey(std::string_view placeholder, std::size_t position) {
    Note("Undefined key ", placeholder, position);
}

void TStrictFindings::BadDate(std::string_view placeholder, std::size_t position) {
    Note("Bad date placeholder ", placeholder, position);
}

void TStrictFindings::Note(const char* kind, std::string_view placeholder, std::size_t position) {
    // The date pass runs after the key pass over the same line, so a date placeholder found later
    // may still stand further left.
    const bool first = Count == 0 || (Line == FirstLine && position < FirstPosition);
    ++Count;
    if (!first)
        return;
    FirstKind = kind;
    First.assign(placeholder);
    FirstLine = Line;
    FirstPosition = position;
}

void TStrictFindings::ThrowIfAny() const {
    if (Count == 0)
        return;
    const std::string where = FileName ? "\"" + *FileName + "\", line " + std::to_string(FirstLine)
                                       : std::string("the command line");
    throw Exception(std::string(FirstKind) + First + " in " + where + " (-strict: " + std::to_string(Count) +
                    (Count == 1 ? " placeholder" : " placeholders") + " not filled)");
}

bool TTemplateEngine::HasLoadedPrefix(std::string_view key) const {
    // Prefixes may hold periods, so every "." of the key may end one.
    for (std::size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.', dot + 1)) {
        const std::string folded = Os::FoldedKey(key.substr(0, dot));
        if (LoadedPrefixes.contains(folded))
            return true;
    }
    return false;
}

void TTemplateEngine::NoteLoadedPrefix(const std::string& prefix) {
    LoadedPrefixes.insert(Os::FoldedKey(prefix));
}
