/*
 * Runs the template engine from definitions to expanded text. Definitions go in through single
 * additions or definition files, and the tests read back what the engine expands, lists on
 * standard output or writes to a fake output file. Keys are added before the text that uses them
 * is expanded. Expansion fills keys first and date placeholders second, and several cases depend
 * on that order. Values of secret keys are tracked beside the definitions, so the same text can be
 * expanded whole for use or masked for showing.
 */
#include "EngineForTests.h"
#include "FakeServices.h"
#include "TemporaryFolder.h"
#include "os/Platform.h"
#include "util/Exceptions.h"
#include "util/TextRoutines.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Returns what the addition prints. The definition stays in the engine afterwards, so a key can be
// listed only once per engine: a second call with it would raise the duplicate error.
std::string Listing(TTemplateEngine& engine, const std::string& key, const std::string& value) {
    testing::internal::CaptureStdout();
    engine.AddDefinition(key, value);
    return testing::internal::GetCapturedStdout();
}

TEST(TemplateEngine, ListsDefinitionsOnlyInDebugOrTestMode) {
    TTestEngine plain;
    EXPECT_EQ(Listing(plain, "a.quiet", "1"), "");
    TTestEngine debug(TEngineOptions{.Debug = true});
    // The key is padded to 42 characters before the colon: "db.name" has 7, so 35 blanks follow
    // it.
    EXPECT_EQ(Listing(debug, "db.name", "orders"), "Adding db.name" + std::string(35, ' ') + " : orders\r\n");
    TTestEngine test(TEngineOptions{.Test = true}, Os::RealClock(), Os::RealServices(),
                     Quiet); // quiet does not hide it
    // A key of exactly 42 characters gets no padding. The next one, 44 characters with its "x.",
    // is longer than the column and is printed whole, not cut.
    const std::string key42(42, 'k');
    EXPECT_EQ(Listing(test, key42, "v"), "Adding " + key42 + " : v\r\n");
    EXPECT_EQ(Listing(test, "x." + key42, ""), "Adding x." + key42 + " : \r\n");
}

TEST(TemplateEngine, SecretValuesAreHiddenInListingsButUsedWhole) {
    TTestEngine engine(TEngineOptions{.Debug = true});
    const auto listed = [](const std::string& key, const std::string& value) {
        return "Adding " + PadRight(key, 42) + " : " + value + "\r\n";
    };
    // The key's name makes the value a secret, and the mask has eight asterisks whatever the
    // length, so "ab" and "s3cr3t" look alike. An empty secret is listed as empty.
    EXPECT_EQ(Listing(engine, "db.Password", "s3cr3t"), listed("db.Password", "********"));
    EXPECT_EQ(Listing(engine, "smtp.pw", "ab"), listed("smtp.pw", "********"));
    EXPECT_EQ(Listing(engine, "y.password", ""), listed("y.password", ""));
    // A secret of four bytes or more is hidden inside any other value; a shorter one only as a whole.
    EXPECT_EQ(Listing(engine, "db.url", "pg://u:s3cr3t@h/ab"), listed("db.url", "pg://u:********@h/ab"));
    // "token" inside the longer word "tokenizer" does not make a key secret.
    EXPECT_EQ(Listing(engine, "tokenizer.mode", "fast"), listed("tokenizer.mode", "fast"));
    // "s3cr3t" is long enough to be masked anywhere in a text. "ab" has two bytes and is only part
    // of this text, so it stays.
    EXPECT_EQ(engine.Console().Secrets().Apply("s3cr3t ab"), "******** ab");

    EXPECT_EQ(engine.ExpandText("${DB.PASSWORD}/${smtp.pw}/${db.url}"), "s3cr3t/ab/pg://u:s3cr3t@h/ab");
    EXPECT_EQ(engine.ExpandTextShown("${DB.PASSWORD}/${smtp.pw}/${y.password}/${tokenizer.mode}"),
              "********/********//fast");
    bool usedSecret = false;
    // The harmless key comes first, while the flag is still false, so the check shows that this
    // expansion did not set it.
    engine.ExpandText("${tokenizer.mode}", &usedSecret);
    EXPECT_FALSE(usedSecret);
    engine.ExpandText("${smtp.pw}", &usedSecret);
    EXPECT_TRUE(usedSecret);
}

TEST(TemplateEngine, SecretsAreKnownWithoutAnyListing) {
    FakeServices fake;
    // Only APP_TOKEN has a secret name here. "PWD" does not count as one although "pw" does, and
    // the entry whose name starts with "=" keeps its value readable too.
    fake.environment.entries = {"APP_TOKEN=t0k3n", "PWD=/srv/shop", "OTHER=other", "=C:=C:\\secret"};
    TTestEngine engine(TEngineOptions{}, Os::RealClock(), fake.Services());
    engine.HideSecretEnvironment();
    // The value of this key also begins the value of app.name below, so "k3y-value-2" comes out as
    // "********-2": the nine secret characters are replaced and the rest is kept.
    engine.AddDefinition("app.signing_key", "k3y-value");
    engine.AddDefinition("app.name", "k3y-value-2");
    EXPECT_EQ(engine.Console().Secrets().Apply("k3y-value-2 t0k3n other /srv/shop C:\\secret"),
              "********-2 ******** other /srv/shop C:\\secret");
}

TEST(TemplateEngine, DuplicateKeysDifferingInCaseAreRefused) {
    TTestEngine engine;
    engine.AddDefinition("a.B", "1");
    try {
        engine.AddDefinition("A.b", "2");
        FAIL() << "no exception";
    } catch (const Exception& failure) {
        // The message quotes the key as the refused call spelled it, not as it was first stored.
        EXPECT_EQ(failure.Message(), "Duplicate Key found: \"A.b\"");
    }
    EXPECT_EQ(engine.DefinitionCount(), 1u);
    // Both spellings still give the first value, "1" each, so the refused addition replaced
    // nothing.
    EXPECT_EQ(engine.ExpandText("${a.b}${A.B}"), "11");
}

TEST(TemplateEngine, EveryLetterMatchesInTheOtherCase) {
    // The whole alphabet both ways, so a fold that misses a letter at either end shows.
    const std::string lower = "abcdefghijklmnopqrstuvwxyz";
    const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    TTestEngine engine;
    engine.AddDefinition("l." + lower, "1");
    engine.AddDefinition("U." + upper, "2");
    EXPECT_EQ(engine.ExpandText("${L." + upper + "}${u." + lower + "}"), "12");
    // One key per letter, so that a failure names the letter. For "a": "one.a" is stored with the
    // value "A", "${ONE.A}" must find it, and adding "one.A" must be refused.
    for (std::size_t at = 0; at < lower.size(); ++at) {
        SCOPED_TRACE(upper.substr(at, 1));
        engine.AddDefinition(std::string("one.") + lower[at], upper.substr(at, 1));
        EXPECT_EQ(engine.ExpandText(std::string("${ONE.") + upper[at] + "}"), upper.substr(at, 1));
        EXPECT_THROW(engine.AddDefinition(std::string("one.") + upper[at], "again"), Exception);
    }
}

// The index must find exactly what a search from the first key finds, keys compared by their folded
// forms (which the POSIX layer builds from the locale's towlower).
TEST(TemplateEngine, KeyIndexAgreesWithLinearSearchUnderAUtf8Locale) {
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    // Copied because a later setlocale call may overwrite the string that the returned pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    // Set before the first key is added, since folding follows the locale. ASSERT leaves the test
    // here when the locale is not available, as the keys below would then be folded under other
    // rules.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);

    // The last stored key is, byte for byte, the folded form of "p.Ωmega", which is not its own.
    const std::string foldedOmega("p.\xFE\0\0\x03\xC9mega", 11);
    const std::vector<std::string> stored = {"db.name", "p.ÄRGER", "p.straße", "p.Ωmega",
                                             "p.x\xff", "p.İ",     "App.Key",  foldedOmega};
    // The bytes FF and FE never occur in valid UTF-8, so those probes test keys the locale cannot
    // decode. "p.ärger " differs from a stored key only by its trailing blank.
    const std::vector<std::string> probes = {"DB.NAME", "p.ärger",  "P.STRASSE", "p.ωMEGA",  "p.X\xff",
                                             "p.x\xfe", "p.ärger ", "p.i",       "p.İ",      "q.name",
                                             "app.key", "APP.KEY",  "App.Key",   foldedOmega};
    TTestEngine engine;
    for (const std::string& key : stored)
        engine.AddDefinition(key, "[" + key + "]");
    for (const std::string& probe : probes) {
        // The expected text is worked out, not written down: the first stored key with an equal
        // folded form gives its value, and with no match the placeholder stays as it is.
        std::string linear = "${" + probe + "}";
        for (const std::string& key : stored)
            if (Os::FoldedKey(key) == Os::FoldedKey(probe)) {
                linear = "[" + key + "]";
                break;
            }
        EXPECT_EQ(engine.ExpandText("${" + probe + "}"), linear) << probe;
    }
    EXPECT_EQ(engine.ExpandText("${P.ärger}"), "[p.ÄRGER]"); // non-ASCII letters fold too
    // This key must reach its own value. If its raw bytes were taken for a folded form, it would
    // be mixed up with "p.Ωmega".
    EXPECT_EQ(engine.ExpandText("${" + foldedOmega + "}"), "[" + foldedOmega + "]");
    // The locale belongs to the whole process, so tests that run later would otherwise inherit
    // this one.
    std::setlocale(LC_CTYPE, saved.c_str());
}

// Gives each test a folder of its own. Write uses the same file name every time, so a file must be
// loaded before the next Write replaces it.
class DefinitionFiles : public testing::Test {
protected:
    std::filesystem::path folder = NewTemporaryFolder("fillvar-deffile-test");
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Write(const std::string& content) {
        const std::string name = (folder / "defs.txt").string();
        // Binary mode keeps the line ends exactly as the test spells them. The temporary stream is
        // closed at the end of the statement, so the content is on disk before the name is
        // returned.
        std::ofstream(name, std::ios::binary) << content;
        return name;
    }
};

TEST_F(DefinitionFiles, LoadsNameValueLinesUnderThePrefix) {
    TTestEngine engine;
    // Eight of these lines define something. "#" begins a comment only in the first column, so "
    // #y=2" defines "#y". The first "=" separates name from value, so "expr" gets "a=b"; an empty
    // name gives the key "db.", and a lone CR ends a line too.
    engine.LoadDefinitionFile("db", Write("name = orders\n"
                                          "#x=1\n"
                                          "   #y=2\n"
                                          "\n"
                                          "noequals\n"
                                          "expr = a=b\r\n"
                                          "key =\n"
                                          "= v\n"
                                          "tabs=\t a b \t\n"
                                          "! bang = not a comment\r"
                                          "colon: no = separator\n"));
    EXPECT_EQ(engine.DefinitionCount(), 8u);
    EXPECT_EQ(engine.ExpandText("${DB.NAME}|${db.#y}|${db.expr}|${db.key}|${db.}|${db.tabs}|${db.! bang}|"
                                "${db.colon: no}|${db.x}|${db.#x}"),
              "orders|2|a=b||v|a b|not a comment|separator|${db.x}|${db.#x}");
}

// The mark is no part of the text: a "#" after it begins a comment, and the first name is clean.
TEST_F(DefinitionFiles, AUtf8ByteOrderMarkIsLeftOut) {
    TTestEngine engine;
    engine.LoadDefinitionFile("p", Write("\xEF\xBB\xBF#c=1\nname=x\n"));
    engine.LoadDefinitionFile("q", Write("\xEF\xBB\xBFname=y\n"));
    // Had the mark been kept, "#c=1" would not start with "#" and would count as a third
    // definition.
    EXPECT_EQ(engine.DefinitionCount(), 2u);
    EXPECT_EQ(engine.ExpandText("${p.name}${q.name}"), "xy");
}

TEST_F(DefinitionFiles, ALongValueIsTakenWholeAndTrimmed) {
    TTestEngine engine;
    const std::string value = std::string(100000, 'a') + "bc";
    engine.LoadDefinitionFile("p", Write("v=\t" + value + " \n"));
    EXPECT_EQ(engine.ExpandText("${p.v}"), value);
}

TEST_F(DefinitionFiles, MissingFileOrFolderDoesNotExist) {
    TTestEngine engine;
    // A missing file, a folder and an empty name all give the same message. For the empty name it
    // has two blanks in a row.
    const std::vector<std::string> names = {(folder / "none.txt").string(), folder.string(), ""};
    for (const std::string& name : names) {
        try {
            engine.LoadDefinitionFile("p", name);
            ADD_FAILURE() << name;
        } catch (const Exception& failure) {
            EXPECT_EQ(failure.Message(), "File " + name + " does not exist!");
        }
    }
}

TEST_F(DefinitionFiles, SameNameTwiceFailsAfterTheFirstIsAdded) {
    TTestEngine engine;
    try {
        engine.LoadDefinitionFile("db", Write("Name=1\nname=2\n"));
        FAIL() << "no exception";
    } catch (const Exception& failure) {
        // The key is quoted with its prefix and in the spelling of the second line. Lines are
        // added as they are read, and the failure does not take back the first.
        EXPECT_EQ(failure.Message(), "Duplicate Key found: \"db.name\"");
    }
    EXPECT_EQ(engine.ExpandText("${db.name}"), "1");
}

TEST_F(DefinitionFiles, DefaultsFillPlaceholdersOfLoadedPrefixesOnly) {
    TTestEngine engine;
    // "port:-x" is a complete name in this file, stored as "app.port:-x". No plain "app.port" is
    // defined.
    engine.LoadDefinitionFile("app", Write("name = orders\nempty =\nport:-x = whole key\npass = s3cr3t\n"));
    engine.LoadDefinitionFile("p", Write("k = v\n"));
    engine.LoadDefinitionFile("", Write("= top\n")); // the key "."
    // The whole text is tried as a key before it is split at ":-". So "app.port:-x" is found,
    // while "app.port:-x:-y" is not and falls back to the default "x:-y". A default needs a loaded
    // prefix followed by a period: "${p.:-e}" gives "e", but "${p:-x}" stays.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"${app.name:-none}", "orders"},               // defined
        {"${APP.EMPTY:-none}", "none"},                // defined and empty
        {"${app.nosuch:- a $b 100% }", " a $b 100% "}, // undefined: the default as written
        {"${app.nosuch:-}", ""},
        {"${app.port:-x}", "whole key"},                              // a text that is a key stays that key
        {"${app.port:-x:-y}", "x:-y"},                                // the key ends at the first ":-"
        {"${HOME:-/root} ${env.x:-1}", "${HOME:-/root} ${env.x:-1}"}, // prefixes not loaded
        {"${app.nosuch:x} ${app.nosuch-x}", "${app.nosuch:x} ${app.nosuch-x}"},
        {"${app.nosuch:-${app.name}}", "${app.nosuch:-orders}"}, // a default holds no braces
        // Short texts, where the ":" is looked for in other ways than in long ones.
        {"${p.k:-}|${p.x:-d}|${p.:-e}|${.:-x}|${.:-}|${:-x}|${p:-x}", "v|d|e|top|top|${:-x}|${p:-x}"},
    };
    for (const auto& [text, expanded] : cases)
        EXPECT_EQ(engine.ExpandText(text), expanded) << text;
    bool usedSecret = false;
    EXPECT_EQ(engine.ExpandText("${app.pass:-x}", &usedSecret), "s3cr3t");
    EXPECT_TRUE(usedSecret);
    EXPECT_EQ(engine.ExpandTextShown("${app.pass:-x} ${app.nosuch:-x}"), "******** x");
    // A default that stands for a secret key's value is a secret too; where it is written, it is itself.
    usedSecret = false;
    // Neither key is defined, but "password" is a secret name, so its default sets the flag, which
    // was cleared just before. The second default is empty and leaves only the blank after
    // "Hunter2".
    EXPECT_EQ(engine.ExpandText("${app.password:-Hunter2} ${app.empty.token:-}", &usedSecret), "Hunter2 ");
    EXPECT_TRUE(usedSecret);
    EXPECT_EQ(engine.ExpandTextShown("${app.password:-Hunter2} ${app.nopass:-x}"), "******** ********");
    // No definition holds "Hunter2"; expanding the default was enough to make the console mask it
    // in later text.
    EXPECT_EQ(engine.Console().Secrets().Apply("was Hunter2"), "was ********");
}

} // namespace

namespace {

// The key pass runs first, so definitions can form, hold or shadow date placeholders.
TEST(TemplateEngine, DatePassRunsOnTheKeyPassResultWithTheEnginesClock) {
    // A fixed time, 14 March 2008, 09:05:07.5, makes every expected date below exact.
    const FakeClock clock(Os::LocalTime{2008, 3, 14, 9, 5, 7, 500});
    TTestEngine engine(clock);
    TTestEngine noDate(TEngineOptions{.NoDate = true}, clock);
    for (TTestEngine* each : {&engine, &noDate}) {
        each->AddDefinition("app.stamp", "build ${dt:yyyymmdd}");
        each->AddDefinition("fmt.day", "yyyy-mm-dd");
        each->AddDefinition("off.back", "-7");
        each->AddDefinition("p.fmt", ":yyyy");
        each->AddDefinition("dt:x.y", "key wins");
    }
    // In "${dt${off.back}:yyyy-mm-dd}" the key pass puts in "-7", which forms
    // "${dt-7:yyyy-mm-dd}", and the date pass then counts back from the 14th to the 7th. "dt:x.y"
    // is a defined key, so it is filled before the date pass sees it. "dt" must be in lower case,
    // unlike keys.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"${app.stamp}", "build 20080314"},
        {"${dt:${fmt.day}}", "2008-03-14"},
        {"${dt${off.back}:yyyy-mm-dd}", "2008-03-07"},
        {"${dt${p.fmt}}", "2008"},
        {"${dt:x.y}", "key wins"},
        {"${dt:hhnn} ${DT:yyyy}", "0905 ${DT:yyyy}"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(engine.ExpandText(text), expected) << text;
    // -nodate: the key pass alone.
    EXPECT_EQ(noDate.ExpandText("${app.stamp}"), "build ${dt:yyyymmdd}");
    // The inner key is still filled without the date pass, so the finished date placeholder is
    // left standing as text.
    EXPECT_EQ(noDate.ExpandText("${dt:${fmt.day}}"), "${dt:yyyy-mm-dd}");
}

// Every output line ends as the option says, whether it was copied as it stands, had a key or a date
// placeholder filled, or ended the template without a line end.
TEST(TemplateEngine, OutputLinesEndAsTheOptionSaysWhateverTheyHold) {
    const FakeClock clock(Os::LocalTime{2008, 3, 14, 9, 5, 7, 500});
    for (const bool lf : {false, true}) {
        // New services and a new engine for each option, so no output or definition carries over.
        // The services are declared first and so outlive the engine that uses them.
        FakeServices fake;
        fake.files.stored["in.txt"] = "x${d.k}y\r\nplain\n${dt:yyyy}\r${d.k}";
        TTestEngine engine(TEngineOptions{.LfLineEnds = lf}, clock, fake.Services());
        engine.AddDefinition("d.k", "v");
        engine.GenerateFile("in.txt", "out.txt");
        const std::string end = lf ? "\n" : "\r\n";
        // The template's lines end in CRLF, LF, a lone CR and nothing. All four come out with the
        // chosen end, and the last one gains it.
        EXPECT_EQ(fake.files.stored["out.txt"], "xvy" + end + "plain" + end + "2008" + end + "v" + end);
    }
}

} // namespace

namespace {

// Thousands of keys take the indexes through many growths; each stays findable in any case.
TEST(TemplateEngine, ManyKeysStayFindableAndUnique) {
    TTestEngine engine;
    for (int i = 0; i < 5000; ++i)
        engine.AddDefinition("k.Name" + std::to_string(i), std::to_string(i));
    // Every seventh key is tried as stored, in upper case, and as a duplicate in lower case that
    // must be refused.
    for (int i = 0; i < 5000; i += 7) {
        EXPECT_EQ(engine.ExpandText("${k.Name" + std::to_string(i) + "}"), std::to_string(i));
        EXPECT_EQ(engine.ExpandText("${K.NAME" + std::to_string(i) + "}"), std::to_string(i));
        EXPECT_THROW(engine.AddDefinition("k.name" + std::to_string(i), "again"), Exception);
    }
    // Numbering stops at 4999, so this key is one past the last and its placeholder stays.
    EXPECT_EQ(engine.ExpandText("${k.Name5000}"), "${k.Name5000}");
    // The count is still 5000, so none of the refused duplicates was stored.
    EXPECT_EQ(engine.DefinitionCount(), 5000u);
}

} // namespace
