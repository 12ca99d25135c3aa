/*
 * Splits texts with TStringTokenizer and compares the complete token list, so a missing, extra or
 * misplaced token fails the case. The list is gathered by index from Count and Token, and the
 * flags, where given, decide whether quotes stay in the tokens and whether delimiters are
 * returned.
 */
#include "util/StringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;

Tokens All(const TStringTokenizer& tokenizer) {
    Tokens tokens;
    for (int i = 0; i < tokenizer.Count(); ++i)
        tokens.push_back(tokenizer.Token(i));
    return tokens;
}

TEST(StringTokenizer, SplitsTheDefinitionListLikeFillvarReadsIt) {
    // A delimiter inside quotes does not split, and an unclosed quote runs to the end of the text.
    // Neighbouring delimiters give no empty token, but a quoted empty pair does; blanks are kept.
    const std::vector<std::pair<std::string, Tokens>> cases = {
        {"-Eenv;-Dcfg=cfg.txt", {"-Eenv", "-Dcfg=cfg.txt"}},
        {";;-Eenv;;;", {"-Eenv"}},
        {"-Dp=\"a;b.txt\";-Eenv", {"-Dp=\"a;b.txt\"", "-Eenv"}},
        {"\"-Eenv;-Dx=y\"", {"\"-Eenv;-Dx=y\""}},
        {"-Dp=\"abc;-Eenv", {"-Dp=\"abc;-Eenv"}},
        {"a\"\"b;\"\"", {"a\"\"b", "\"\""}},
        {" -Eenv ; -Dx=y ", {" -Eenv ", " -Dx=y "}},
        {"", {}},
        {";;;", {}},
        {"-Ea,-Eb", {"-Ea,-Eb"}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(All(TStringTokenizer(text, ";", "\"")), expected) << text;
}

TEST(StringTokenizer, DropsQuotesOrReturnsDelimitersWhenAsked) {
    EXPECT_EQ(All(TStringTokenizer("-Dp=\"a;b.txt\";-Eenv", ";", "\"", false, false)),
              (Tokens{"-Dp=a;b.txt", "-Eenv"}));
    // Once its quotes are dropped the second piece is empty and gives no token, so only ab is
    // left.
    EXPECT_EQ(All(TStringTokenizer("a\"\"b;\"\"", ";", "\"", false, false)), (Tokens{"ab"}));
    EXPECT_EQ(All(TStringTokenizer("-Eenv;-Dcfg=cfg.txt", ";", "\"", true, true)),
              (Tokens{"-Eenv", ";", "-Dcfg=cfg.txt"}));
    // Each delimiter is a token of its own, with no empty token between neighbours.
    EXPECT_EQ(All(TStringTokenizer(";a;;", ";", "\"", true, true)), (Tokens{";", "a", ";", ";"}));
}

TEST(StringTokenizer, OnlyTheOpeningQuoteCharacterClosesASection) {
    EXPECT_EQ(All(TStringTokenizer("'a\"b';c", ";", "\"'")), (Tokens{"'a\"b'", "c"}));
    EXPECT_EQ(All(TStringTokenizer("'a\"b';c", ";", "\"'", false, false)), (Tokens{"a\"b", "c"}));
    // A character in both sets is a quote.
    EXPECT_EQ(All(TStringTokenizer("x;y", ";", ";")), (Tokens{"x;y"}));
}

TEST(StringTokenizer, TokenOutsideTheRangeIsEmpty) {
    const TStringTokenizer tokenizer("a;b", ";", "\"");
    EXPECT_EQ(tokenizer.Token(-1), "");
    EXPECT_EQ(tokenizer.Token(tokenizer.Count()), "");
}

} // namespace
