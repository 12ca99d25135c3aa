/*
 * Asks the locale service to write a date in its alternate calendar and cuts the answer down to
 * suit the length of the code that asked. Both entry points go through AlternateDate, which turns
 * a missing answer into an empty string, so they hand on "" instead of failing.
 */
#include "dates/AlternateCalendar.h"

#include <optional>
#include <vector>

namespace {

// The characters of a text, a lead byte and its follower counting as one.
std::vector<std::string_view> Characters(std::string_view text, const TDateLocaleSettings& settings) {
    std::vector<std::string_view> characters;
    for (std::size_t at = 0; at < text.size();) {
        // A lead byte at the very end has no follower and counts as a character of its own.
        const std::size_t length = settings.IsLeadByte(text[at]) && at + 1 < text.size() ? 2 : 1;
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

std::string AlternateDate(const Os::LocaleService& source, std::uint16_t year, std::uint16_t month,
                          std::uint16_t day, const std::string& picture) {
    std::optional<std::string> text = source.AlternateCalendarDate(year, month, day, picture);
    if (!text)
        return std::string();
    // Without a NUL, find gives npos and substr keeps the whole text.
    return text->substr(0, text->find('\0'));
}

} // namespace

std::string EraNameText(std::uint16_t year, std::uint16_t month, std::uint16_t day, int run,
                        const Os::LocaleService& source, const TDateLocaleSettings& settings) {
    std::string name = AlternateDate(source, year, month, day, "gg");
    // Only a run of one is shortened, and the empty check keeps front() below valid.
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
                        const Os::LocaleService& source) {
    std::string text = AlternateDate(source, year, month, day, run <= 2 ? "yy" : "yyyy");
    // At most one zero goes: "05" becomes "5", "00" becomes "0".
    if (run == 1 && !text.empty() && text[0] == '0')
        text.erase(0, 1);
    return text;
}
