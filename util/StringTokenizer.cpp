#include "util/StringTokenizer.h"

#include <utility>

TStringTokenizer::TStringTokenizer(std::string text, std::string delimiters, std::string quotes)
    : TStringTokenizer(std::move(text), std::move(delimiters), std::move(quotes), false, true) {}

TStringTokenizer::TStringTokenizer(std::string text, std::string delimiters, std::string quotes,
                                   bool returnDelimiters, bool keepQuotes)
    : Text(std::move(text)), Quotes(std::move(quotes)), Delimiters(std::move(delimiters)),
      ReturnDelimiters(returnDelimiters), KeepQuotes(keepQuotes) {
    Tokenize();
}

std::string TStringTokenizer::Token(int index) const {
    if (index < 0 || index >= Count())
        return std::string();
    return Tokens[static_cast<std::size_t>(index)];
}

void TStringTokenizer::Tokenize() {
    Tokens.clear();
    std::string current;
    char openQuote = '\0';
    bool quoteOpen = false;
    for (const char c : Text) {
        if (Quotes.find(c) != std::string::npos) {
            if (!quoteOpen) {
                quoteOpen = true;
                openQuote = c;
                if (KeepQuotes)
                    current += c;
            } else if (c == openQuote) {
                quoteOpen = false;
                if (KeepQuotes)
                    current += c;
            } else {
                current += c; // another quote character is ordinary inside the section
            }
        } else if (!quoteOpen && Delimiters.find(c) != std::string::npos) {
            if (!current.empty())
                Tokens.push_back(current);
            current.clear();
            if (ReturnDelimiters)
                Tokens.emplace_back(1, c);
        } else {
            current += c;
        }
    }
    if (!current.empty())
        Tokens.push_back(current);
}
