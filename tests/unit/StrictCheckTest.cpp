#include "engine/StrictCheck.h"
#include "EngineForTests.h"
#include "FakeServices.h"
#include "TemporaryFolder.h"
#include "util/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(LoadedPrefixes, SuggestsThePlaceholderOneTypingMistakeAway) {
    TLoadedPrefixes prefixes;
    TDefinitionStore definitions;
    for (const char* prefix : {"env", "db", "My.Tool", "", "ENV"})
        prefixes.Add(prefix);
    for (const char* key : {"env.port", "db.name", ".top"})
        definitions.Add(definitions.PrepareKey(key), "1");

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"evn.port", "${env.port}"},     // two neighbours swapped
        {"en.port", "${env.port}"},      // a letter dropped
        {"envv.port", "${env.port}"},    // a letter added
        {"enx.port", "${env.port}"},     // a letter changed
        {"EVN.Port", "${env.Port}"},     // the prefix as loaded, the rest as typed
        {"evn.nosuch", "${env.nosuch}"}, // a prefix of three letters needs no defined key
        {"my.tol.x", "${My.Tool.x}"},    // a prefix with a period
        {"env_port", "${env.port}"},     // "_" typed for "."
        {"ENV_PORT", "${ENV.PORT}"},
        {"bd.name", "${db.name}"}, // a short prefix when the key is defined ...
        {"bd.nosuch", ""},         // ... and only then
        {"d.x", ""},
        {"env_nosuch", ""}, // "_" only when the key is defined
        {"request_id", ""},
        {"x.top", ""},    // the empty prefix is never suggested
        {"nve.port", ""}, // two mistakes
        {"project.version", ""},
        {"HOME", ""},
        {"evnx", ""},
    };
    for (const auto& [key, meant] : cases)
        EXPECT_EQ(prefixes.Correction(key, definitions).value_or(""), meant) << key;
    EXPECT_TRUE(prefixes.BeginsKey("my.tool.y"));
    EXPECT_TRUE(prefixes.BeginsKey(".x"));
    EXPECT_FALSE(prefixes.BeginsKey("envx.y"));
}

class StrictEngine : public testing::Test {
protected:
    std::filesystem::path folder = NewTemporaryFolder("fillvar-strict-test");
    const FakeClock clock{Os::LocalTime{2008, 3, 14, 9, 5, 7, 0}};
    TTestEngine engine{clock};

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
    // The finding lines for the text as a command line.
    std::vector<std::string> Found(const std::string& text) {
        TStrictFindings findings = engine.StrictFindings();
        engine.ExpandText(text, nullptr, &findings);
        return findings.Lines();
    }
};

TEST_F(StrictEngine, FindsUnfilledPlaceholdersOfLoadedPrefixesOnly) {
    const std::string at = " in the command line, column ";
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"${app.name} ${my.tool.X} ${.top} ${dt:yyyy}", {}},
        {"${HOME} ${project.version} ${my.x} ${} ${app} ${dt+x:y} ${HOME ${app}", {}},
        {"${ app.name}", {"-strict: Mistyped prefix ${ app.name}" + at + "1: did you mean ${app.name}?"}},
        {"${APP.nmae}", {"-strict: Undefined key ${APP.nmae}" + at + "1"}}, // compared as keys are
        {"${my.tool.y}", {"-strict: Undefined key ${my.tool.y}" + at + "1"}},
        {"${.nosuch}", {"-strict: Undefined key ${.nosuch}" + at + "1"}}, // the empty prefix
        {"${empty.x}", {"-strict: Undefined key ${empty.x}" + at + "1"}}, // a file that defined nothing
        {"${dt-99999999999:yyyy}", {"-strict: Bad date placeholder ${dt-99999999999:yyyy}" + at + "1"}},
        {"${ap.name}", {"-strict: Mistyped prefix ${ap.name}" + at + "1: did you mean ${app.name}?"}},
        {"x ${app.name", {"-strict: Unclosed placeholder ${app.name" + at + "3"}},
        {"${app.na me", {"-strict: Unclosed placeholder ${app.na" + at + "1"}}, // shown up to a blank
        {"${app.x${app.name}", {"-strict: Unclosed placeholder ${app.x" + at + "1"}},
        // A default fills a placeholder of a loaded prefix; a mistyped prefix keeps its default.
        {"${app.nmae:-x} ${APP.nosuch:-} ${HOME:-/root} ${evn.x:-1}", {}},
        {"${ap.name:-a b}",
         {"-strict: Mistyped prefix ${ap.name:-a b}" + at + "1: did you mean ${app.name:-a b}?"}},
        {"${app." + std::string(60, 'x'),
         {"-strict: Unclosed placeholder ${app." + std::string(36, 'x') + "..." + at + "1"}},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(Found(text), lines) << text;
}

TEST_F(StrictEngine, ColumnsCountInTheTemplateAndFindingsComeInItsOrder) {
    // "orders" is shorter than "${app.name}" and "${dt+...}" longer than "${app.stamp}": a column taken
    // after the key pass would be off, and the date pass, which runs later, reports the leftmost.
    EXPECT_EQ(Found("${app.name} ${app.nmae} ${app.stamp} ${dt+99999999999:yyyy} ${app.name"),
              (std::vector<std::string>{
                  "-strict: Undefined key ${app.nmae} in the command line, column 13",
                  "-strict: Bad date placeholder ${dt+99999999999:yyyy} in the command line, column 25",
                  "-strict: Bad date placeholder ${dt+99999999999:yyyy} in the command line, column 38",
                  "-strict: Unclosed placeholder ${app.name in the command line, column 61",
              }));
}

TEST_F(StrictEngine, ReportsOnBothStreamsAndRaisesTheOneErrorOfTheFirst) {
    FakeConsole streams;
    TConsole console(streams, Quiet); // an error report: -quiet leaves it in
    TStrictFindings none = engine.StrictFindings("in.txt");
    EXPECT_NO_THROW(none.ReportIfAny(console));
    EXPECT_EQ(streams.out.bytes + streams.err.bytes, "");

    TStrictFindings findings = engine.StrictFindings("in.txt");
    findings.NextLine();
    findings.NextLine();
    findings.KeyNotFound("${app.late}", 9);
    findings.BadDate("${dt+99999999999:y}", 2); // the date pass comes later but stands further left
    findings.NextLine();
    findings.KeyNotFound("${HOME}", 0); // not counted
    findings.NoClosingBrace("${app.x", 0);
    try {
        findings.ReportIfAny(console);
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.Message(),
                  "Bad date placeholder ${dt+99999999999:y} in \"in.txt\", line 2 (-strict: 3 "
                  "placeholders not filled)");
    }
    const std::string lines =
        "-strict: Bad date placeholder ${dt+99999999999:y} in \"in.txt\", line 2, column 3\r\n"
        "-strict: Undefined key ${app.late} in \"in.txt\", line 2, column 10\r\n"
        "-strict: Unclosed placeholder ${app.x in \"in.txt\", line 3, column 1\r\n";
    EXPECT_EQ(streams.err.bytes, lines);
    EXPECT_EQ(streams.out.bytes, lines);
}

TEST_F(StrictEngine, ExpandsAsWithoutStrict) {
    TStrictFindings findings = engine.StrictFindings();
    const std::string text = "${app.name} ${app.none} ${dt+99999999999:yyyy} ${other.x} ${ap.name} ${app.x";
    EXPECT_EQ(engine.ExpandText(text, nullptr, &findings), engine.ExpandText(text));
    // -nodate: date placeholders stay, so none fails.
    TTestEngine noDate(TEngineOptions{.NoDate = true});
    TStrictFindings noDateFindings = noDate.StrictFindings();
    EXPECT_EQ(noDate.ExpandText("${dt+99999999999:yyyy}", nullptr, &noDateFindings),
              "${dt+99999999999:yyyy}");
    EXPECT_EQ(noDateFindings.Count(), 0u);
}

} // namespace
