// The way an output file is written on Windows, from what is known of its target: one row a case.
#include "os/win32/OutputWayWin32.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Leaves isDisk, isFolder, isReadOnly and error at the defaults of TargetFacts, which the rows for
// plain files rely on.
TargetFacts File(unsigned long links = 1, bool isSource = false) {
    TargetFacts facts;
    facts.links = links;
    facts.isSource = isSource;
    return facts;
}

// Changes a copy and keeps the link count: With(File(2), true, false, true) still has two links,
// yet its row expects a refusal where File(2) alone gives InPlace.
TargetFacts With(TargetFacts facts, bool isDisk, bool isFolder, bool isReadOnly) {
    facts.isDisk = isDisk;
    facts.isFolder = isFolder;
    facts.isReadOnly = isReadOnly;
    return facts;
}

// Sets nothing but the error, so the error alone has to decide: ERROR_FILE_NOT_FOUND means New,
// ERROR_PATH_NOT_FOUND comes back as the refusal.
TargetFacts Failed(Os::ErrorCode error) {
    TargetFacts facts;
    facts.error = error;
    return facts;
}

TEST(OutputWayWin32, FollowsFromWhatIsKnownOfTheTarget) {
    struct Case {
        const char* what;
        TargetFacts facts;
        Os::ErrorCode refusal;
        OutputWay way;
    };
    const Case cases[] = {
        {"a new file", Failed(ERROR_FILE_NOT_FOUND), 0, OutputWay::New},
        {"a missing folder", Failed(ERROR_PATH_NOT_FOUND), ERROR_PATH_NOT_FOUND, {}},
        {"a file of one name", File(), 0, OutputWay::Replace},
        {"a file of one name that is the template", File(1, true), 0, OutputWay::Replace},
        {"a file with two names", File(2), 0, OutputWay::InPlace},
        {"a file with two names that is the template", File(2, true), 0, OutputWay::InPlaceLater},
        {"a device", With(File(), false, false, false), 0, OutputWay::Direct},
        {"a folder", With(File(), true, true, false), ERROR_ACCESS_DENIED, {}},
        {"a read-only file", With(File(2), true, false, true), ERROR_ACCESS_DENIED, {}},
    };
    for (const Case& each : cases) {
        const OutputChoice choice = ChooseOutputWay(each.facts);
        EXPECT_EQ(choice.refusal, each.refusal) << each.what;
        // A refused row has {} as its way only to fill the field, so the way is compared just
        // where the refusal is 0.
        if (each.refusal == 0) {
            EXPECT_EQ(choice.way, each.way) << each.what;
        }
    }
}

} // namespace
