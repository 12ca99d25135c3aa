// The second stage of a format: date, time and name codes written into a fixed output area.
#include "dates/DateFormat.h"

#include "dates/AlternateCalendar.h"
#include "dates/IsoCodes.h"
#include "dates/NumberText.h"
#include "util/TextRoutines.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace {

// A fixed area of FormatBufferLimit bytes; what does not fit is dropped without notice.
class OutputArea {
public:
    // A piece that only partly fits is cut, not refused: with 250 bytes used, a 10-byte piece
    // leaves its first 6. `used` stays at or below the size, so the subtraction cannot wrap.
    void Append(std::string_view piece) {
        const std::size_t room = bytes.size() - used;
        const std::size_t count = std::min(piece.size(), room);
        std::memcpy(bytes.data() + used, piece.data(), count);
        used += count;
    }
    std::string Text() const { return std::string(bytes.data(), used); }

private:
    std::array<char, FormatBufferLimit> bytes{};
    std::size_t used = 0;
};

bool IsUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// Codes whose letter may repeat: the whole run of the same byte is one code.
bool TakesRun(char token) {
    // The letters here are upper case, so the caller folds the byte first. A is absent because its
    // forms are matched as whole words.
    return std::strchr("CDEGHMNSTYZ", token) != nullptr;
}

// The am/pm forms at an "a": AM/PM, A/P, AMPM, then the weekday names AAAA and AAA.
enum class MarkerForm { AmPm, AP, LocaleMarker, FullWeekday, ShortWeekday, None };

MarkerForm MarkerFormAt(std::string_view pattern, std::size_t at) {
    if (StartsWithIgnoringCase(pattern.substr(at), "AM/PM"))
        return MarkerForm::AmPm;
    if (StartsWithIgnoringCase(pattern.substr(at), "A/P"))
        return MarkerForm::AP;
    if (StartsWithIgnoringCase(pattern.substr(at), "AMPM"))
        return MarkerForm::LocaleMarker;
    // The longer form has to be tried first: AAAA also starts with AAA and would otherwise come
    // out as the short name and a stray A.
    if (StartsWithIgnoringCase(pattern.substr(at), "AAAA"))
        return MarkerForm::FullWeekday;
    if (StartsWithIgnoringCase(pattern.substr(at), "AAA"))
        return MarkerForm::ShortWeekday;
    return MarkerForm::None;
}

bool IsTwelveHourMarker(MarkerForm form) {
    return form == MarkerForm::AmPm || form == MarkerForm::AP || form == MarkerForm::LocaleMarker;
}

// The state of one pattern being rendered; nested patterns have their own.
struct PatternState {
    // A view, so the text behind it has to outlive the rendering; nested patterns come from the
    // locale settings.
    std::string_view pattern;
    std::size_t at = 0;
    char remembered = 0; // the last letter processed, upper case; 0 for none
    // Filled on first use by Date and Clock, so the value is split only as far as the codes of the
    // pattern ask.
    std::optional<CalendarParts> date;
    std::optional<ClockParts> clock;
    // Once set, it holds for the rest of this pattern; a nested pattern starts again with 24-hour
    // hours.
    bool twelveHour = false;
};

// Writes one value into a single area. RenderPattern walks a pattern item by item, RenderItem
// settles which code comes next, and WriteCode consumes it and writes its text. Codes that stand
// for a pattern of the locale come back to RenderPattern with a fresh state but the same area.
class FormatRenderer {
public:
    FormatRenderer(DateTimeValue value, const DateFormatLocale& locale) : value(value), locale(locale) {}

    void RenderPattern(std::string_view pattern);
    std::string Text() const { return area.Text(); }

private:
    void RenderItem(PatternState& state);
    void WriteCode(PatternState& state, char token, std::size_t run);
    const CalendarParts& Date(PatternState& state);
    const ClockParts& Clock(PatternState& state);

    void WriteYear(PatternState& state, std::size_t run);
    void WriteMonth(PatternState& state, std::size_t run);
    void WriteDay(PatternState& state, std::size_t run);
    void WriteHour(PatternState& state, std::size_t run);
    void WriteDateAndTime(PatternState& state);
    void WriteMarkerOrWeekday(PatternState& state);
    void WriteQuoted(PatternState& state, char quote);
    void WriteName(const std::string* names, std::size_t count, std::size_t index);
    void WriteSeparator(char separator);
    bool HourLooksAheadToMarker(const PatternState& state) const;

    DateTimeValue value;
    // Held by reference: the locale must outlive the renderer.
    const DateFormatLocale& locale;
    OutputArea area;
    int level = 0;
};

void FormatRenderer::RenderPattern(std::string_view pattern) {
    // Two levels at most: the format and a pattern it names. With the format c, the short date
    // pattern runs at level 2 and a ddddd inside it writes nothing, so a pattern that names itself
    // cannot recurse without end.
    if (pattern.empty() || level >= 2)
        return;
    ++level;
    PatternState state;
    state.pattern = pattern;
    while (state.at < pattern.size())
        RenderItem(state);
    --level;
}

void FormatRenderer::RenderItem(PatternState& state) {
    const std::string_view pattern = state.pattern;
    const char starter = pattern[state.at];
    // A double-byte character is copied whole, so that its second byte is not read as a code; a
    // lead byte at the very end is copied alone. Clearing the remembered letter makes an m after
    // it a month again.
    if (locale.settings.IsLeadByte(starter)) {
        const std::size_t length = std::min<std::size_t>(2, pattern.size() - state.at);
        area.Append(pattern.substr(state.at, length));
        state.at += length;
        state.remembered = 0;
        return;
    }
    char token = AsciiUpper(starter);
    if (IsUpperLetter(token)) {
        // An m means minutes when the last letter processed was an hour code. Separators and
        // quoted text leave the remembered letter alone, so the colon in hh:mm does not matter; in
        // hh:mm mm the second mm follows an N and is a month.
        if (token == 'M' && state.remembered == 'H')
            token = 'N';
        state.remembered = token;
    }
    std::size_t run = 1;
    // The run compares the byte as it stands, so a change of case ends it: Mm is two codes of
    // length 1.
    if (TakesRun(token))
        while (state.at + run < pattern.size() && pattern[state.at + run] == starter)
            ++run;
    WriteCode(state, token, run);
}

void FormatRenderer::WriteCode(PatternState& state, char token, std::size_t run) {
    // Kept before the position moves, because the default case writes the byte in its original
    // case.
    const char starter = state.pattern[state.at];
    if (token == 'A')
        return WriteMarkerOrWeekday(state); // consumes what its form takes
    if (token == '"' || token == '\'')
        return WriteQuoted(state, token);
    if (token == 'H')
        WriteHour(state, run); // looks ahead from the code, so before the code is consumed
    state.at += run;
    // Longer runs ask for no more width: nnnn writes the minutes like nn.
    const int digits = static_cast<int>(std::min<std::size_t>(run, 2));
    const TDateLocaleSettings& settings = locale.settings;
    switch (token) {
    case 'Y':
        return WriteYear(state, run);
    case 'M':
        return WriteMonth(state, run);
    case 'D':
        return WriteDay(state, run);
    case 'H':
        return;
    case 'N':
        return area.Append(PaddedNumber(Clock(state).minute, digits));
    case 'S':
        return area.Append(PaddedNumber(Clock(state).second, digits));
    case 'Z':
        return area.Append(
            PaddedNumber(Clock(state).millisecond, static_cast<int>(std::min<std::size_t>(run, 3))));
    case 'T':
        return RenderPattern(run == 1 ? settings.ShortTimePattern : settings.LongTimePattern);
    case 'C':
        return WriteDateAndTime(state);
    case 'G':
        return area.Append(EraNameText(Date(state).year, Date(state).month, Date(state).day,
                                       static_cast<int>(run), locale.source, settings));
    // FormatDateText replaces an e outside quotes before this stage, but the patterns in the
    // settings do not pass through that step, so their e arrives here.
    case 'E':
        return area.Append(EraYearText(Date(state).year, Date(state).month, Date(state).day,
                                       static_cast<int>(run), locale.source));
    case '/':
        return WriteSeparator(settings.DateSeparatorChar);
    case ':':
        return WriteSeparator(settings.TimeSeparatorChar);
    default:
        return area.Append(std::string_view(&starter, 1));
    }
}

const CalendarParts& FormatRenderer::Date(PatternState& state) {
    if (!state.date)
        state.date = PartsFromDate(value);
    return *state.date;
}

const ClockParts& FormatRenderer::Clock(PatternState& state) {
    if (!state.clock)
        state.clock = ClockFromValue(value);
    return *state.clock;
}

void FormatRenderer::WriteYear(PatternState& state, std::size_t run) {
    const std::uint16_t year = Date(state).year;
    // Runs of 1 and 2 both give the last two digits, so 2005 gives 5 in a field of two; longer
    // runs give the whole year at four digits.
    area.Append(run <= 2 ? PaddedNumber(year % 100, 2) : PaddedNumber(year, 4));
}

void FormatRenderer::WriteMonth(PatternState& state, std::size_t run) {
    const std::uint16_t month = Date(state).month;
    if (run <= 2)
        area.Append(PaddedNumber(month, static_cast<int>(run)));
    else if (run == 3)
        WriteName(locale.settings.MonthShortNames.data(), locale.settings.MonthShortNames.size(), month);
    else
        WriteName(locale.settings.MonthFullNames.data(), locale.settings.MonthFullNames.size(), month);
}

void FormatRenderer::WriteDay(PatternState& state, std::size_t run) {
    const TDateLocaleSettings& settings = locale.settings;
    // The weekday may be negative before year 1. Held at 0 it selects the unused table entry, for
    // which WriteName writes nothing.
    const auto weekday = static_cast<std::size_t>(std::max(SundayBasedWeekday(value), 0));
    if (run <= 2)
        area.Append(PaddedNumber(Date(state).day, static_cast<int>(run)));
    else if (run == 3)
        WriteName(settings.WeekdayShortNames.data(), settings.WeekdayShortNames.size(), weekday);
    else if (run == 4)
        WriteName(settings.WeekdayFullNames.data(), settings.WeekdayFullNames.size(), weekday);
    else
        RenderPattern(run == 5 ? settings.ShortDatePattern : settings.LongDatePattern);
}

void FormatRenderer::WriteHour(PatternState& state, std::size_t run) {
    // A marker already passed has set the flag; otherwise the text ahead decides. The answer is
    // kept for later hours too: at 15:00, h am/pm h writes 3 pm 3.
    if (!state.twelveHour && HourLooksAheadToMarker(state))
        state.twelveHour = true;
    int hour = Clock(state).hour;
    // Hour 0 becomes 12, 13 becomes 1, and 12 stays 12.
    if (state.twelveHour) {
        if (hour == 0)
            hour = 12;
        else if (hour > 12)
            hour -= 12;
    }
    area.Append(PaddedNumber(hour, static_cast<int>(std::min<std::size_t>(run, 2))));
}

// From after the hour's run up to the next hour code: an am/pm form outside quotes makes the hour
// a 12-hour one. Both quote characters toggle the same flag.
bool FormatRenderer::HourLooksAheadToMarker(const PatternState& state) const {
    const std::string_view pattern = state.pattern;
    // WriteCode has not moved the position yet, so this is the first byte of the hour code. Its
    // own run has to be skipped, or the second h of hh would end the search at once.
    std::size_t at = state.at;
    while (at < pattern.size() && pattern[at] == pattern[state.at])
        ++at;
    bool inQuotes = false;
    while (at < pattern.size()) {
        const char c = pattern[at];
        if (locale.settings.IsLeadByte(c)) {
            at += 2;
            continue;
        }
        // The first a outside quotes settles the answer, whatever follows it: a weekday form there
        // gives false.
        if (c == '"' || c == '\'')
            inQuotes = !inQuotes;
        else if (c == 'h' || c == 'H')
            return false;
        else if ((c == 'a' || c == 'A') && !inQuotes)
            return IsTwelveHourMarker(MarkerFormAt(pattern, at));
        ++at;
    }
    return false;
}

// The short date, and unless the time is 00:00:00 a blank and the long time.
void FormatRenderer::WriteDateAndTime(PatternState& state) {
    RenderPattern(locale.settings.ShortDatePattern);
    // The reference stays valid across the nested rendering below, which fills a state of its own.
    const ClockParts& clock = Clock(state);
    // Milliseconds do not count: 00:00:00.500 writes the date alone.
    if (clock.hour != 0 || clock.minute != 0 || clock.second != 0) {
        area.Append(" ");
        RenderPattern(locale.settings.LongTimePattern);
    }
}

void FormatRenderer::WriteMarkerOrWeekday(PatternState& state) {
    const std::string_view pattern = state.pattern;
    const std::size_t at = state.at;
    const MarkerForm form = MarkerFormAt(pattern, at);
    // This serves the hours after the marker; an hour before it has looked ahead by itself.
    if (IsTwelveHourMarker(form))
        state.twelveHour = true;
    // The form is tested first, so the clock is read only for the three am/pm forms.
    const bool morning = form != MarkerForm::None && form != MarkerForm::FullWeekday &&
                         form != MarkerForm::ShortWeekday && Clock(state).hour < 12;
    const TDateLocaleSettings& settings = locale.settings;
    const auto weekday = static_cast<std::size_t>(std::max(SundayBasedWeekday(value), 0));
    switch (form) {
    case MarkerForm::AmPm:
        // The text is taken from the pattern, which keeps its case: in Am/Pm, offset 0 gives Am
        // and offset 3 gives Pm.
        area.Append(pattern.substr(morning ? at : at + 3, 2));
        state.at += 5;
        return;
    case MarkerForm::AP:
        area.Append(pattern.substr(morning ? at : at + 2, 1));
        state.at += 3;
        return;
    case MarkerForm::LocaleMarker:
        area.Append(morning ? settings.AmMarker : settings.PmMarker);
        state.at += 4;
        return;
    case MarkerForm::FullWeekday:
        WriteName(settings.WeekdayFullNames.data(), settings.WeekdayFullNames.size(), weekday);
        state.at += 4;
        return;
    case MarkerForm::ShortWeekday:
        WriteName(settings.WeekdayShortNames.data(), settings.WeekdayShortNames.size(), weekday);
        state.at += 3;
        return;
    case MarkerForm::None:
        area.Append(pattern.substr(at, 1));
        state.at += 1;
        return;
    }
}

// The text up to the same quote again, without the quotes; double-byte characters are stepped over.
void FormatRenderer::WriteQuoted(PatternState& state, char quote) {
    const std::string_view pattern = state.pattern;
    const std::size_t start = state.at + 1;
    std::size_t at = start;
    // A lead byte at the end can carry the position one past the pattern, and without a closing
    // quote the text runs to the end. The two limits below keep the slice and the new position
    // inside the pattern.
    while (at < pattern.size() && pattern[at] != quote)
        at += locale.settings.IsLeadByte(pattern[at]) ? 2 : 1;
    at = std::min(at, pattern.size());
    area.Append(pattern.substr(start, at - start));
    state.at = std::min(at + 1, pattern.size());
}

// A name from a table whose entry 0 is unused; outside the calendar there is no name to write.
void FormatRenderer::WriteName(const std::string* names, std::size_t count, std::size_t index) {
    // Month 0, which PartsFromDate gives before year 1, ends here without text.
    if (index >= 1 && index < count)
        area.Append(names[index]);
}

void FormatRenderer::WriteSeparator(char separator) {
    // A zero separator is left out, so no zero byte reaches the text.
    if (separator != '\0')
        area.Append(std::string_view(&separator, 1));
}

} // namespace

std::string RenderDateFormat(std::string_view format, DateTimeValue value, const DateFormatLocale& locale) {
    FormatRenderer renderer(value, locale);
    // An empty format counts as c, the short date with the long time where there is one.
    renderer.RenderPattern(format.empty() ? "C" : format);
    return renderer.Text();
}

std::string FormatDateText(std::string_view format, DateTimeValue value, const DateFormatLocale& locale) {
    // The ISO codes must go first: they come back as quoted numbers, which WriteQuoted copies
    // unchanged, while a w or i left in place would be written as a plain letter. The temporary
    // format lives until the call returns, and the result is a string of its own.
    return RenderDateFormat(ReplaceIsoCodes(format, value), value, locale);
}
