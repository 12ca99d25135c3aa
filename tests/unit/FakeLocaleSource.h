// A locale source that answers exactly what a test gives it, for the date settings and formats.
#pragma once

#include "os/OsServices.h"

#include <map>
#include <string>
#include <tuple>

// Lookups go by item, code page or picture alone, and whatever has no entry is answered as absent.
// Tests fill the public fields before handing the object over, and read the recorded requests
// afterwards.
class FakeLocaleSource final : public Os::LocaleSource {
public:
    std::uint32_t threadLocale = 0;
    // Keyed by item only: the locale passed to LocaleInfo is ignored, so one object cannot give
    // different answers for two locales.
    std::map<std::uint32_t, std::string> items;
    std::uint32_t ansiCodePage = 1252;
    std::map<std::uint32_t, std::vector<std::pair<std::uint8_t, std::uint8_t>>> leadByteRanges;
    std::map<std::string, std::string> alternateDates; // picture -> text
    // The interface's methods are const, so the records of what was asked must be mutable.
    mutable std::vector<std::uint32_t> codePagesAsked;
    mutable std::vector<std::tuple<int, int, int, std::string>> alternateDatesAsked;

    std::uint32_t ThreadLocale() const override { return threadLocale; }
    std::optional<std::string> LocaleInfo(std::uint32_t, std::uint32_t item) const override {
        const auto found = items.find(item);
        // An entry holding an empty string is still an answer, distinct from no entry.
        return found == items.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    std::uint32_t AnsiCodePage() const override { return ansiCodePage; }
    std::vector<std::pair<std::uint8_t, std::uint8_t>> LeadByteRanges(std::uint32_t codePage) const override {
        codePagesAsked.push_back(codePage);
        const auto found = leadByteRanges.find(codePage);
        return found == leadByteRanges.end() ? std::vector<std::pair<std::uint8_t, std::uint8_t>>{}
                                             : found->second;
    }
    std::optional<std::string> AlternateCalendarDate(std::uint16_t year, std::uint16_t month,
                                                     std::uint16_t day,
                                                     const std::string& picture) const override {
        // Recorded before the lookup, so unanswered requests are kept too. The date appears only
        // here, as the answer depends on the picture alone.
        alternateDatesAsked.emplace_back(year, month, day, picture);
        const auto found = alternateDates.find(picture);
        return found == alternateDates.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
};
