#include "dates/AlternateCalendar.h"

#include "util/TextRoutines.h"

#include <optional>
#include <vector>

namespace {

bool IsEraCalendar(long long calendarType) {
    return calendarType >= 3 && calendarType <= 5;
}

// Years become years of the era: gg -> ggg, yyyy -> eeee, yy -> ee, y -> e.
std::string EraYearPattern(std::string_view pattern, const TDateLocaleSettings& settings) {
    struct Rewrite {
        std::string_view from;
        std::string_view to;
    };
    static constexpr Rewrite Rewrites[] = {{"gg", "ggg"}, {"yyyy", "eeee"}, {"yy", "ee"}, {"y", "e"}};
    std::string result;
    std::size_t at = 0;
    while (at < pattern.size()) {
        if (settings.IsLeadByte(pattern[at])) {
            result.append(pattern.substr(at, 2));
            at += 2;
            continue;
        }
        bool rewritten = false;
        for (const Rewrite& rewrite : Rewrites) {
            if (StartsWithIgnoringCase(pattern.substr(at), rewrite.from)) {
                result += rewrite.to;
                at += rewrite.from.size();
                rewritten = true;
                break;
            }
        }
        if (!rewritten)
            result += pattern[at++];
    }
    return result;
}

std::string WithoutEraCodes(std::string_view pattern) {
    std::string result;
    for (const char c : pattern)
        if (c != 'g' && c != 'G')
            result += c;
    return result;
}

// The characters of a text, a lead byte and its follower counting as one.
std::vector<std::string_view> Characters(std::string_view text, const TDateLocaleSettings& settings) {
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = settings.IsLeadByte(text[at]) && at + 1 < text.size() ? 2 : 1;
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

std::string AlternateDate(const Os::LocaleSource& source, std::uint16_t year, std::uint16_t month,
                          std::uint16_t day, const std::string& picture) {
    std::optional<std::string> text = source.AlternateCalendarDate(year, month, day, picture);
    if (!text)
        return std::string();
    return text->substr(0, text->find('\0'));
}

} // namespace

std::string AdaptDatePattern(std::string_view pattern, const Os::LocaleSource& source,
                             const TDateLocaleSettings& settings) {
    if (IsEraCalendar(LocaleNumber(source, source.ThreadLocale(), Os::LocaleItem::CalendarType, 1)))
        return EraYearPattern(pattern, settings);
    const int language = settings.PrimaryLanguageId;
    if (language == 4 || language == 17 || language == 18)
        return WithoutEraCodes(pattern);
    return std::string(pattern);
}

std::string EraNameText(std::uint16_t year, std::uint16_t month, std::uint16_t day, int run,
                        const Os::LocaleSource& source, const TDateLocaleSettings& settings) {
    std::string name = AlternateDate(source, year, month, day, "gg");
    if (run != 1 || name.empty())
        return name;
    const std::vector<std::string_view> characters = Characters(name, settings);
    // Japanese names their era by its first character, traditional Chinese by the last two of four.
    if (settings.PrimaryLanguageId == 17)
        return std::string(characters.front());
    if (settings.PrimaryLanguageId == 4 && settings.SubLanguageId == 1 && characters.size() == 4)
        return std::string(characters[2]) + std::string(characters[3]);
    return name;
}

std::string EraYearText(std::uint16_t year, std::uint16_t month, std::uint16_t day, int run,
                        const Os::LocaleSource& source) {
    std::string text = AlternateDate(source, year, month, day, run <= 2 ? "yy" : "yyyy");
    if (run == 1 && !text.empty() && text[0] == '0')
        text.erase(0, 1);
    return text;
}
