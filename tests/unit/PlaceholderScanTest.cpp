#include "util/PlaceholderScan.h"

#include "EngineForTests.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The key placeholder's rule, written plainly: "${" + a run without braces + "}", group 1 the run.
std::optional<PlaceholderMatch> FindKeyPlaceholder(std::string_view text, std::size_t from) {
    for (std::size_t dollar = text.find("${", from); dollar != std::string_view::npos;
         dollar = text.find("${", dollar + 1)) {
        const std::size_t stop = text.find_first_of("{}", dollar + 2);
        if (stop != std::string_view::npos && text[stop] == '}') {
            PlaceholderMatch match;
            match.start = dollar;
            match.length = stop + 1 - dollar;
            match.group1 = text.substr(dollar + 2, stop - dollar - 2);
            return match;
        }
    }
    return std::nullopt;
}

struct Found {
    std::size_t start;
    std::size_t length;
    std::string group1;
    bool operator==(const Found&) const = default;
};

std::vector<Found> AllMatches(std::string_view text) {
    std::vector<Found> found;
    std::string ignored;
    ScanPlaceholders(text, ignored, FindKeyPlaceholder, [&](const PlaceholderMatch& match, std::string&) {
        found.push_back({match.start, match.length, std::string(match.group1)});
        return false;
    });
    return found;
}

TEST(PlaceholderScan, FindsMatchesWithTheirOffsetsAndGroups) {
    EXPECT_EQ(AllMatches("a ${x.y} b ${} c"), (std::vector<Found>{{2, 6, "x.y"}, {11, 3, ""}}));
    EXPECT_EQ(AllMatches("${a}${b}"), (std::vector<Found>{{0, 4, "a"}, {4, 4, "b"}}));
    EXPECT_EQ(AllMatches("$${a.x}"), (std::vector<Found>{{1, 6, "a.x"}}));
    EXPECT_EQ(AllMatches("${ a $ b }"), (std::vector<Found>{{0, 10, " a $ b "}}));
    EXPECT_EQ(AllMatches("${q${a.x}}"), (std::vector<Found>{{3, 6, "a.x"}}));
    EXPECT_EQ(AllMatches("${{a.x}}"), std::vector<Found>{});
    EXPECT_EQ(AllMatches("${a.x"), std::vector<Found>{});
    EXPECT_EQ(AllMatches("$ {a} $"), std::vector<Found>{});
    EXPECT_EQ(AllMatches(""), std::vector<Found>{});
}

// The key pass with a small fixed store, as the engine runs it.
std::string Expand(std::string_view text, const std::map<std::string, std::string>& values) {
    std::string out;
    ScanPlaceholders(text, out, FindKeyPlaceholder, [&](const PlaceholderMatch& match, std::string& to) {
        const auto found = values.find(std::string(match.group1));
        if (found == values.end())
            return false;
        to += found->second;
        return true;
    });
    return out;
}

TEST(PlaceholderScan, ReplacesLeftToRightWithoutRescanningInsertedText) {
    const std::map<std::string, std::string> values = {{"a.x", "1234567890"}, {"a.y", ""},   {"b.y", "B"},
                                                       {"v.p", "${b.y}"},     {"a.b", "${"}, {"c.d", "}"}};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"${a.x}-${a.y}", "1234567890-"},
        {"${a.x}${a.x}", "12345678901234567890"},
        {"${q${a.x}}", "${q1234567890}"},
        {"${a.x", "${a.x"},
        {"${{a.x}}", "${{a.x}}"},
        {"$${a.x}", "$1234567890"},
        {"${a.x}}", "1234567890}"},
        {"${v.p}", "${b.y}"},          // a value holding a placeholder is inserted literally
        {"${a.b}b.y${c.d}", "${b.y}"}, // a placeholder formed by two values is not looked up again
        {"${missing} ${}", "${missing} ${}"},
        {"no placeholders", "no placeholders"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Expand(text, values), expected) << text;
}

// The engine's own key pass, which finds placeholders its own fast way, gives what the plain rule above
// gives, on texts made of the pieces placeholders are made of.
TEST(PlaceholderScan, TheEnginesKeyPassAgreesWithThePlainRule) {
    const std::map<std::string, std::string> values = {{"a.x", "1"},      {"a.y", ""},
                                                       {"v.p", "${a.x}"}, {"a.b", "${"},
                                                       {"c.d", "}"},      {"l.o", std::string(40, 'L')}};
    TTestEngine engine(TEngineOptions{.NoDate = true});
    for (const auto& [key, value] : values)
        engine.AddDefinition(key, value);
    const std::vector<std::string> pieces = {
        "${",  "}",   "{", "$", "a.x", "a.y", "v.p",    "a.b",
        "c.d", "l.o", "a", ".", " ",   "x",   "${a.x}", std::string(9, 'q')};
    std::mt19937 random(20260101);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int count = length(random); count > 0; --count)
            text += pieces[pick(random)];
        ASSERT_EQ(engine.ExpandText(text), Expand(text, values)) << text;
    }
}

} // namespace
