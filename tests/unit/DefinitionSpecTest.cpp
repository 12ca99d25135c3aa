/*
 * Checks how a -D argument is split into a prefix and a file name, and which failure a malformed
 * one raises. Good arguments are compared field by field, bad ones by the complete message of the
 * exception.
 */
#include "app/UGlobals.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(DefinitionSpec, SplitsAtTheFirstEquals) {
    // Only the first equals sign separates, so a later one belongs to the file name. Blanks and
    // quotes are kept as given, and either side may be empty.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"-Ddb=db.txt", "db", "db.txt"},
        {"-D=common.txt", "", "common.txt"},
        {"-Da=b=c.txt", "a", "b=c.txt"},
        {"-D my.pre fix =\"quoted name\"", " my.pre fix ", "\"quoted name\""},
        {"-Dx=", "x", ""},
    };
    for (const auto& [spec, prefix, fileName] : cases) {
        const DefinitionSpec parsed = ParseDefinitionSpec(spec);
        EXPECT_EQ(parsed.Prefix, prefix) << spec;
        EXPECT_EQ(parsed.FileName, fileName) << spec;
    }
}

TEST(DefinitionSpec, CutsTheFileNameTo255Characters) {
    // A name over the limit is cut without an error, leaving its first 255 characters.
    const std::string longName(300, 'n');
    EXPECT_EQ(ParseDefinitionSpec("-Dp=" + longName).FileName, longName.substr(0, 255));
}

// Scripts match these messages whole, the location they name included.
TEST(DefinitionSpec, MalformedSpecsFailWithTheirCheckAndLine) {
    // The -D check comes first and is case-sensitive. That is why -Debug gets past it and fails
    // for want of an equals sign, while -dx=y fails on the prefix although it has one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"-Ddb", "Definition syntax error (= not found) (app/UGlobals.cpp, line 122)"},
        {"-Debug", "Definition syntax error (= not found) (app/UGlobals.cpp, line 122)"},
        {"-dx=y", "Definition syntax error (-D not found) (app/UGlobals.cpp, line 120)"},
        {"plain", "Definition syntax error (-D not found) (app/UGlobals.cpp, line 120)"},
        {"", "Definition syntax error (-D not found) (app/UGlobals.cpp, line 120)"},
    };
    for (const auto& [spec, message] : cases) {
        try {
            ParseDefinitionSpec(spec);
            // Records the failure without throwing, so the remaining cases still run.
            ADD_FAILURE() << "no failure for " << spec;
        } catch (const EAssertionFailed& failure) {
            EXPECT_EQ(failure.Message(), message);
        }
    }
}

} // namespace
