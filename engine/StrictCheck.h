// What "-strict" finds in a template or a command line: the placeholders that could not be filled, and
// the error that ends the run when there is any.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class TStrictFindings {
public:
    // Findings in the command line of "-C".
    TStrictFindings() = default;
    // Findings in the lines of a template file, named in the message as it was passed.
    explicit TStrictFindings(std::string fileName) : FileName(std::move(fileName)) {}

    // Moves on to the next line of the template.
    void NextLine() { ++Line; }
    // A key placeholder, as written, that matches no key of a loaded prefix.
    void UndefinedKey(std::string_view placeholder, std::size_t position);
    // A date placeholder, as the date pass saw it, that gave its error text instead of a date.
    void BadDate(std::string_view placeholder, std::size_t position);
    // Raises the "-strict" error when anything was found.
    void ThrowIfAny() const;

private:
    // Positions count in the line as the key pass left it, where both kinds can be compared.
    void Note(const char* kind, std::string_view placeholder, std::size_t position);

    std::optional<std::string> FileName;
    std::size_t Line = 0;
    std::size_t Count = 0;
    const char* FirstKind = "";
    std::string First;
    std::size_t FirstLine = 0;
    std::size_t FirstPosition = 0;
};
