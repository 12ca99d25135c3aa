#include "engine/StrictCheck.h"
#include "EngineForTests.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The -strict message for what the findings hold, or "" when they hold nothing.
std::string Refusal(const TStrictFindings& findings) {
    try {
        findings.ThrowIfAny();
    } catch (const Exception& failure) {
        return failure.Message();
    }
    return "";
}

TEST(StrictFindings, NameTheFirstByLineThenPositionAndCountAll) {
    EXPECT_EQ(Refusal(TStrictFindings("in.txt")), "");

    TStrictFindings file("in.txt");
    file.NextLine();
    file.NextLine();
    file.UndefinedKey("${a.late}", 9);
    file.BadDate("${dt+99999999999:y}", 2); // the date pass comes later but stands further left
    file.NextLine();
    file.UndefinedKey("${a.next}", 0);
    EXPECT_EQ(Refusal(file), "Bad date placeholder ${dt+99999999999:y} in \"in.txt\", line 2 (-strict: 3 "
                             "placeholders not filled)");

    TStrictFindings command;
    command.UndefinedKey("${a.x}", 5);
    EXPECT_EQ(Refusal(command),
              "Undefined key ${a.x} in the command line (-strict: 1 placeholder not filled)");
}

class StrictEngine : public testing::Test {
protected:
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "fillvar-strict-test";
    TTestEngine engine{[] { return Os::LocalTime{2008, 3, 14, 9, 5, 7, 0}; }};

    void SetUp() override {
        std::filesystem::create_directories(folder);
        Load("app", "name = orders\nstamp = ${dt+99999999999:yyyy}\n");
        Load("My.Tool", "x = 1\n");
        Load("", "top = 2\n");
        Load("empty", "");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void Load(const std::string& prefix, const std::string& content) {
        const std::string name = (folder / ("defs-" + prefix + ".txt")).string();
        std::ofstream(name, std::ios::binary) << content;
        engine.LoadDefinitionFile(prefix, name);
    }
    std::string Refused(const std::string& text) {
        TStrictFindings findings;
        engine.ExpandText(text, nullptr, &findings);
        return Refusal(findings);
    }
};

TEST_F(StrictEngine, RefusesUnfilledPlaceholdersOfLoadedPrefixesOnly) {
    const std::string one = " in the command line (-strict: 1 placeholder not filled)";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"${app.name} ${my.tool.X} ${.top} ${dt:yyyy}", ""},
        {"${HOME} ${project.version} ${ app.name} ${my.x} ${} ${app} ${dt+x:y}",
         ""},                                                 // not of a loaded prefix
        {"${APP.nmae}", "Undefined key ${APP.nmae}" + one},   // the prefix compares as keys do
        {"${my.tool.y}", "Undefined key ${my.tool.y}" + one}, // a prefix with a period
        {"${.nosuch}", "Undefined key ${.nosuch}" + one},     // the empty prefix
        {"${empty.x}", "Undefined key ${empty.x}" + one},     // a file that defined nothing
        {"${app.x.y}", "Undefined key ${app.x.y}" + one},     // any name after the prefix
        {"${dt-99999999999:yyyy}", "Bad date placeholder ${dt-99999999999:yyyy}" + one},
        {"${app.stamp}", "Bad date placeholder ${dt+99999999999:yyyy}" + one}, // formed by a value
    };
    for (const auto& [text, refusal] : cases)
        EXPECT_EQ(Refused(text), refusal) << text;
    // -nodate: date placeholders stay, so none fails.
    TTestEngine noDate(TEngineOptions{.NoDate = true});
    TStrictFindings findings;
    EXPECT_EQ(noDate.ExpandText("${dt+99999999999:yyyy}", nullptr, &findings), "${dt+99999999999:yyyy}");
    EXPECT_EQ(Refusal(findings), "");
}

TEST_F(StrictEngine, ExpandsAsWithoutStrict) {
    TStrictFindings findings;
    const std::string text = "${app.name} ${app.none} ${dt+99999999999:yyyy} ${other.x}";
    EXPECT_EQ(engine.ExpandText(text, nullptr, &findings), engine.ExpandText(text));
}

} // namespace
