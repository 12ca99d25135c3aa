// Where an output name leads on POSIX, and what a file that replaces another takes on from it: in a
// folder of the test's own.
#include "os/posix/OutputPlacePosix.h"
#include "os/posix/FileIdentityPosix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Each test works in a fresh folder, made before it and removed with everything in it afterwards,
// so a test can create files, links and folders under fixed names without meeting those of another
// test.
class OutputPlacePosix : public testing::Test {
protected:
    std::string folder;

    void SetUp() override {
        // mkdtemp writes the folder's real name over the six X's, so the pattern has to be a
        // writable array, and `folder` is set from it only once the call has succeeded.
        char pattern[] = "/tmp/fillvar-place-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    // Leaves an empty file, closed again at once; without O_TRUNC, a file already there would keep
    // its content.
    void Put(const std::string& name) { close(open(Path(name).c_str(), O_WRONLY | O_CREAT, 0644)); }
};

TEST_F(OutputPlacePosix, NamesLeadWhereARedirectLeads) {
    Put("file");
    ASSERT_EQ(mkdir(Path("dir").c_str(), 0755), 0);
    ASSERT_EQ(symlink("file", Path("toFile").c_str()), 0);
    // A link's text is resolved from the folder that holds the link, so this one leads to `later`
    // inside `dir`: the folder exists, the file does not.
    ASSERT_EQ(symlink("dir/later", Path("toMissing").c_str()), 0);
    ASSERT_EQ(symlink("loop", Path("loop").c_str()), 0);
    struct Case {
        const char* name;
        Os::ErrorCode error;
        const char* leaf; // the name in its folder, when found
        bool exists;
    };
    // Only the last part of a name may be missing: `new` is found with exists false, while
    // `missing/new` lacks its folder and gives ENOENT. A trailing slash asks for a folder, so
    // `new/` gives EISDIR although nothing has that name.
    const Case cases[] = {
        {"file", 0, "file", true},        {"new", 0, "new", false},   {"toFile", 0, "file", true},
        {"toMissing", 0, "later", false}, // a redirect makes the file the link names
        {"dir/../file", 0, "file", true}, {"loop", ELOOP, "", false}, {"missing/new", ENOENT, "", false},
        {"file/new", ENOTDIR, "", false}, {"dir", EISDIR, "", false}, {".", EISDIR, "", false},
        {"new/", EISDIR, "", false},
    };
    for (const Case& each : cases) {
        OutputPlace place;
        EXPECT_EQ(FindOutputPlace(Path(each.name), place), each.error) << each.name;
        // After an error the place is not looked at, so `leaf` and `exists` in those rows are only
        // fillers.
        if (each.error != 0)
            continue;
        EXPECT_EQ(place.stream, -1) << each.name;
        EXPECT_EQ(place.name, each.leaf) << each.name;
        EXPECT_EQ(place.exists, each.exists) << each.name;
    }
}

TEST_F(OutputPlacePosix, AStreamOfTheProcessIsTheStream) {
    OutputPlace place;
    ASSERT_EQ(FindOutputPlace("/dev/stderr", place), 0u);
    EXPECT_EQ(place.stream, 2);
}

TEST_F(OutputPlacePosix, AReplacementTakesOnTheExtendedAttributesOfItsTarget) {
    Put("target");
    Put("replacement");
    const std::string value = "kept";
    // Sets the attribute and probes for support in one step; a file system that refuses it skips
    // the test instead of failing it.
    if (setxattr(Path("target").c_str(), "user.fillvar", value.data(), value.size(), 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system: errno " << errno;
    ASSERT_EQ(setxattr(Path("replacement").c_str(), "user.other", "x", 1, 0), 0);
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const int replacement = open(Path("replacement").c_str(), O_RDWR);
    struct stat target {};
    ASSERT_EQ(stat(Path("target").c_str(), &target), 0);
    EXPECT_TRUE(TakeOnIdentity(replacement, folderFd, "target", target));
    // Zeroed and longer than the four bytes of the value, because fgetxattr adds no terminator and
    // the string below is built up to the first zero byte.
    char got[16] = {};
    EXPECT_EQ(fgetxattr(replacement, "user.fillvar", got, sizeof got), static_cast<ssize_t>(value.size()));
    EXPECT_EQ(std::string(got), value);
    EXPECT_LT(fgetxattr(replacement, "user.other", got, sizeof got), 0); // taken off: the target has none
    close(replacement);
    close(folderFd);
}

} // namespace
