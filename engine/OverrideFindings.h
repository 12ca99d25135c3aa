// "-strict" on override files: a key of an override file that replaces no definition of a loaded
// prefix is most often a typing mistake, and one that would reach production unseen.
#pragma once

#include "engine/DefinitionStore.h"
#include "util/Console.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TOverrideFindings {
public:
    // A key of the override file, on that line, that replaced no definition loaded before the first
    // override file (the first `baseCount` of `definitions`); the nearest of those is suggested.
    void Note(std::string_view key, std::size_t nameLength, const std::string& fileName, std::size_t line,
              const TDefinitionStore& definitions, std::size_t baseCount);

    std::size_t Count() const { return Total; }

    // The lines ReportIfAny writes.
    std::vector<std::string> Lines() const;

    // When anything was found: writes the lines on standard error and then on standard output, and
    // raises the error that names the first finding and the count.
    void ReportIfAny(TConsole& console) const;

    // At most this many findings are listed.
    static constexpr std::size_t Listed = 20;

private:
    struct Finding {
        std::string key;
        std::string fileName;
        std::size_t line = 0;
        std::string correction; // the key probably meant, or empty
    };
    // " in "<file>", line <n>".
    static std::string Where(const Finding& finding);

    std::size_t Total = 0;
    std::vector<Finding> First; // in the order of the files and their lines, at most `Listed`
};
