// A template folder filled into an output folder through fake services: all or nothing whichever
// template fails, every -strict finding of every template, and the error of a commit that fails part-way.
#include "EngineForTests.h"
#include "FakeServices.h"

#include "util/Exceptions.h"
#include "util/TextRoutines.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The failing commits return this code, and the expected messages take their text from
// TrimmedErrorText of the same code, so no wording of the system is spelled out here.
constexpr Os::ErrorCode AccessDenied = 5;

// Each TEST_F gets a fixture of its own, so the counters in the fake services start at zero;
// within one test they keep adding up.
class Folder : public testing::Test {
protected:
    // Also called by the tests that loop over cases, to put back the files and folders. It leaves
    // counters and scripted failures alone, so a loop resets those itself where they matter.
    void SetUp() override {
        fake.files.folders = {"tpl", "out"};
        // The fake lists files in name order, so "tpl/a" comes first, "tpl/sub/b" second and
        // "tpl/z" last. "out/sub" is left out on purpose: generating has to make it.
        fake.files.stored = {{"tpl/a", "a=${d.k}\n"},
                             {"tpl/sub/b", "b\n"},
                             {"tpl/z", "z\n"},
                             {"out/a", "old a"},
                             {"defs", "k=v\n"}};
        before = fake.files.stored;
    }
    // Gives the message of a failed generation, or an empty string on success. The definitions are
    // loaded outside the try, so a failure there ends the test instead of passing for a result.
    std::string Generate(TTestEngine& engine) {
        engine.LoadDefinitionFile("d", "defs");
        try {
            engine.GenerateFolder("tpl", "out");
        } catch (const Exception& failure) {
            return failure.Message();
        }
        return "";
    }
    // Nothing reached an output, every output was let go of, and the folder made is gone again.
    void ExpectNothingChanged() {
        EXPECT_EQ(fake.files.stored, before);
        EXPECT_EQ(fake.files.commits, 0u);
        // The engine still exists when this is checked, so the outputs must be released by the
        // failed run itself, not by the engine's destructor.
        EXPECT_EQ(fake.files.liveOutputs, 0u);
        EXPECT_EQ(fake.files.folders, (std::set<std::string>{"tpl", "out"}));
    }

    FakeServices fake;
    std::map<std::string, std::string> before;
};

TEST_F(Folder, EveryTemplateGoesInPlaceOnlyOnceAllAreFilled) {
    TTestEngine engine{TEngineOptions{}, Os::RealClock(), fake.Services(), Quiet};
    EXPECT_EQ(Generate(engine), "");
    // The LF that ends the template line comes out as CR LF, and ${d.k} takes the value of k from
    // "defs", loaded under the prefix "d".
    EXPECT_EQ(fake.files.stored["out/a"], "a=v\r\n");
    EXPECT_EQ(fake.files.stored["out/sub/b"], "b\r\n");
    EXPECT_EQ(fake.files.stored["out/z"], "z\r\n");
    EXPECT_EQ(fake.files.commitsWithStopsHeld, 3u);
    EXPECT_EQ(fake.files.setAside, 3u);                // each lets go of its descriptors until the commit
    EXPECT_EQ(fake.files.reservedWhileCommitting, 1u); // the spare ones are there for the commit
    EXPECT_EQ(fake.files.liveOutputs, 0u);
    EXPECT_EQ(fake.files.lastSource, "tpl/z");
}

TEST_F(Folder, AFailingTemplateAnywhereChangesNothing) {
    const struct {
        const char* name;
        const char* file;
        std::string content;
        std::string raised;
    } cases[] = {
        {"first, unreadable", "tpl/a", "", "Cannot open file \"/fake/tpl/a\". " + TrimmedErrorText(2)},
        {"middle, binary", "tpl/sub/b", std::string("b\0c", 3),
         "File tpl/sub/b holds a NUL byte: a binary file is no template"},
        {"last, UTF-16", "tpl/z", "\xFF\xFEz\0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fake.files.commits = 0;
        // Empty content marks the case that cannot be read: the read fails with code 2 before its
        // first piece.
        if (c.content.empty())
            fake.files.readFailures[c.file] = {0, 2};
        else
            fake.files.stored[c.file] = c.content;
        // Taken again after the case has changed its template, or the comparison would report that
        // change as one made by the engine.
        before = fake.files.stored;
        TTestEngine engine{TEngineOptions{}, Os::RealClock(), fake.Services(), Quiet};
        const std::string raised = Generate(engine);
        // An empty expectation asks only that the message names the template.
        if (c.raised.empty())
            EXPECT_NE(raised.find("tpl/z"), std::string::npos) << raised;
        else
            EXPECT_EQ(raised, c.raised);
        // SetUp would not clear this, and "tpl/a" would go on failing ahead of the template the
        // next case is about.
        fake.files.readFailures.clear();
        ExpectNothingChanged();
    }
}

TEST_F(Folder, StrictReportsTheFindingsOfEveryTemplateAndWritesNothing) {
    fake.files.stored["tpl/a"] = "${d.nope}\n";
    fake.files.stored["tpl/z"] = "${d.k} ${d.zz} ${d.zzz}\n";
    before = fake.files.stored;
    TEngineOptions strict;
    strict.Strict = true;
    TTestEngine engine{strict, Os::RealClock(), fake.Services(), Quiet};
    // The exception carries the first finding and the totals, one placeholder in "tpl/a" and two
    // in "tpl/z"; standard error lists each finding, even with a quiet console.
    EXPECT_EQ(Generate(engine), "Undefined key ${d.nope} in \"tpl/a\", line 1 (-strict: 3 placeholders not "
                                "filled in 2 files)");
    EXPECT_EQ(fake.console.err.bytes, "-strict: Undefined key ${d.nope} in \"tpl/a\", line 1, column 1\r\n"
                                      "-strict: Undefined key ${d.zz} in \"tpl/z\", line 1, column 8\r\n"
                                      "-strict: Undefined key ${d.zzz} in \"tpl/z\", line 1, column 16\r\n");
    ExpectNothingChanged();
}

TEST_F(Folder, ACommitThatFailsPartWaySaysWhichFilesAreNew) {
    // Not put in place, or put in place with its folder not synced: new up to it, or with it.
    const std::string notCreated =
        "Cannot create file \"/fake/out/sub/b\". " + TrimmedErrorText(AccessDenied);
    const std::string notSynced = "Cannot sync the folder of file \"/fake/out/sub/b\". " +
                                  TrimmedErrorText(AccessDenied) +
                                  "; the new file is in place, but its name may not be on the disk yet";
    const struct {
        Os::OutputFailure failure;
        std::string raised;
    } cases[] = {
        {{AccessDenied, false, false},
         notCreated + "; new: \"out/a\"; as they were: \"out/sub/b\", \"out/z\""},
        {{AccessDenied, false, true}, notSynced + "; new: \"out/a\", \"out/sub/b\"; as they were: \"out/z\""},
        // Written in place: whole but not synced counts as new, written only in part as neither.
        {{AccessDenied, true, true, Os::Overwritten::Whole},
         "Cannot sync file \"/fake/out/sub/b\". " + TrimmedErrorText(AccessDenied) +
             "; the file holds the new text, but it may not be on the disk yet; new: \"out/a\", "
             "\"out/sub/b\"; "
             "as they were: \"out/z\""},
        {{AccessDenied, true, false, Os::Overwritten::Partly},
         "Cannot write file \"/fake/out/sub/b\". " + TrimmedErrorText(AccessDenied) +
             "; the file holds the new text only as far as it was written, the rest is left from before; "
             "new: "
             "\"out/a\"; as they were: \"out/z\""},
    };
    for (const auto& c : cases) {
        // Brings back "old a" and removes "out/sub", so that the new text found in "out/a" below
        // was written by this case's run.
        SetUp();
        fake.files.commitFailures["out/sub/b"] = c.failure;
        TTestEngine engine{TEngineOptions{}, Os::RealClock(), fake.Services(), Quiet};
        EXPECT_EQ(Generate(engine), c.raised);
        EXPECT_EQ(fake.files.stored["out/a"], "a=v\r\n");
        // Commits stop at the first failure, so the output after it never reaches its name.
        EXPECT_EQ(fake.files.stored.count("out/z"), 0u);
        EXPECT_EQ(fake.files.liveOutputs, 0u);
    }
}

TEST_F(Folder, AnEmptyFolderIsRefused) {
    // "tplx/a" shares the letters of "tpl" but does not lie inside it, so the folder exists and
    // lists nothing.
    fake.files.stored = {{"tplx/a", "a"}, {"defs", ""}};
    TTestEngine engine{TEngineOptions{}, Os::RealClock(), fake.Services(), Quiet};
    EXPECT_EQ(Generate(engine), "Template folder tpl holds no file");
    EXPECT_EQ(fake.files.outputsCreated, 0u);
}

} // namespace
