// Splits a text at delimiter characters, except inside quoted sections.
#pragma once

#include <string>
#include <vector>

class TStringTokenizer {
public:
    // ReturnDelimiters false, KeepQuotes true.
    TStringTokenizer(std::string text, std::string delimiters, std::string quotes);
    TStringTokenizer(std::string text, std::string delimiters, std::string quotes, bool returnDelimiters,
                     bool keepQuotes);

    int Count() const { return static_cast<int>(Tokens.size()); }
    // The token at a zero-based index; "" for any index out of range.
    std::string Token(int index) const;

private:
    void Tokenize();

    std::string Text;
    std::string Quotes;
    std::string Delimiters;
    std::vector<std::string> Tokens;
    bool ReturnDelimiters;
    bool KeepQuotes;
};
