// The way an output file is written on POSIX, from what is known of its target: one row a case.
#include "os/posix/OutputWayPosix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace {

// A regular file of one name that this user may write, in an ordinary folder: what most targets are.
TargetFacts Ordinary() {
    // The other facts keep their defaults, which must therefore describe a target with nothing
    // special about it; a row then names only what makes its case differ.
    TargetFacts facts;
    facts.exists = true;
    facts.isRegular = true;
    facts.hasWriteBits = true;
    return facts;
}

TargetFacts Missing() {
    // Also the base of the stream rows: `exists` stays false there, so they show that being a
    // stream decides before a missing file is considered.
    return TargetFacts{};
}

// A row takes the facts from `base`, applies `change` to them and states the outcome expected from
// ChooseOutputWay.
struct Case {
    const char* what;
    TargetFacts (*base)();
    std::function<void(TargetFacts&)> change;
    Os::ErrorCode refusal;
    OutputWay way; // when not refused
};

TEST(OutputWayPosix, FollowsFromWhatIsKnownOfTheTarget) {
    // Rows that set two facts pin down which one wins, so a change in the order of the checks in
    // ChooseOutputWay shows up here even when the rows with a single fact still pass.
    const Case cases[] = {
        {"a stream", Missing, [](TargetFacts& t) { t.isStream = true; }, 0, OutputWay::Stream},
        {"a stream that is the template", Missing, [](TargetFacts& t) { t.isStream = t.isSource = true; }, 0,
         OutputWay::HeldStream},
        {"standard output", Missing, [](TargetFacts& t) { t.isStream = t.isStandardOutput = true; }, 0,
         OutputWay::HeldStream},
        {"a new file", Missing, [](TargetFacts&) {}, 0, OutputWay::NewByRename},
        {"a new file in /dev", Missing, [](TargetFacts& t) { t.systemFolder = true; }, ENOENT, {}},
        {"a new file in a folder that keeps its names", Missing,
         [](TargetFacts& t) { t.folderKeepsNames = true; }, 0, OutputWay::NewInPlace},
        {"... that this user may not write",
         Missing,
         [](TargetFacts& t) {
             // The first fact alone gives NewInPlace, as the row above shows; the folder's access
             // error then turns that into a refusal with the same code.
             t.folderKeepsNames = true;
             t.folderAccess = EACCES;
         },
         EACCES,
         {}},
        {"a file of one name", Ordinary, [](TargetFacts&) {}, 0, OutputWay::Replace},
        {"a file that is the template", Ordinary, [](TargetFacts& t) { t.isSource = true; }, 0,
         OutputWay::Replace},
        {"a file with two names", Ordinary, [](TargetFacts& t) { t.oneLink = false; }, 0, OutputWay::InPlace},
        {"a file reached through a process's link", Ordinary, [](TargetFacts& t) { t.throughLink = true; }, 0,
         OutputWay::InPlace},
        {"a file in a folder that keeps its names", Ordinary,
         [](TargetFacts& t) { t.folderKeepsNames = true; }, 0, OutputWay::InPlace},
        {"a file with no write bits", Ordinary, [](TargetFacts& t) { t.hasWriteBits = false; }, EACCES, {}},
        {"a file this user may not write",
         Ordinary,
         [](TargetFacts& t) { t.targetAccess = EROFS; },
         EROFS,
         {}},
        {"another's file in a sticky folder",
         Ordinary,
         [](TargetFacts& t) { t.protectedInFolder = true; },
         EACCES,
         {}},
        {"a device or pipe", Ordinary, [](TargetFacts& t) { t.isRegular = false; }, 0, OutputWay::Direct},
        {"a pipe that is the template", Ordinary,
         [](TargetFacts& t) {
             // Not being regular gives Direct by itself; being the template as well turns it into
             // HeldDirect.
             t.isRegular = false;
             t.isSource = true;
         },
         0, OutputWay::HeldDirect},
        {"a regular file of /proc or /sys", Ordinary, [](TargetFacts& t) { t.systemFolder = true; }, 0,
         OutputWay::Direct},
        {"a file of /proc that is the template", Ordinary,
         [](TargetFacts& t) {
             // A system folder sends even a regular file the way of a device, including the held
             // form when it is the template.
             t.systemFolder = true;
             t.isSource = true;
         },
         0, OutputWay::HeldDirect},
        {"a regular file held open by a process, through /proc", Ordinary,
         [](TargetFacts& t) {
             // The link outweighs the system folder: the folder alone gives Direct, but both
             // together give InPlace, as the link does alone.
             t.systemFolder = true;
             t.throughLink = true;
         },
         0, OutputWay::InPlace},
        {"a device without write bits is still written", Ordinary,
         [](TargetFacts& t) {
             // Missing write bits refuse a regular file with EACCES, but do not count once the
             // target is not regular.
             t.isRegular = false;
             t.hasWriteBits = false;
         },
         0, OutputWay::Direct},
    };
    for (const Case& each : cases) {
        // Built anew for each row, so no change carries over into the next.
        TargetFacts facts = each.base();
        each.change(facts);
        const OutputChoice choice = ChooseOutputWay(facts);
        EXPECT_EQ(choice.refusal, each.refusal) << each.what;
        // A refused row gives its way as `{}`, which is merely the enum's zero value, so comparing
        // it would test nothing.
        if (each.refusal == 0) {
            EXPECT_EQ(choice.way, each.way) << each.what;
        }
    }
}

} // namespace
