// Output files through the Win32 calls: a file with other names is written in place and keeps them,
// nothing reaches a target before the commit, and a file held open elsewhere is reported as such.
#include "os/Platform.h"
#include "os/Services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// The tests take output files through create, write and commit, and check by reading back and
// listing the folder what each step leaves on disk. An Os::OutputFile that goes out of scope
// uncommitted counts as given up. Names returns every entry in the folder, so comparing it with an
// exact list also catches helper files left behind, and TearDown uses it to delete whatever files
// a test made. It does not remove subfolders.
class OutputFileWin32 : public testing::Test {
protected:
    std::string folder;

    void SetUp() override {
        char temporary[MAX_PATH];
        ASSERT_GT(GetTempPathA(MAX_PATH, temporary), 0u);
        folder = std::string(temporary) + "fillvar-output-test-" + std::to_string(GetCurrentProcessId());
        // The process id is the same for each test in a run, so this succeeds only if the previous
        // TearDown removed the folder.
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    }
    void TearDown() override {
        for (const std::string& name : Names())
            DeleteFileA((folder + "\\" + name).c_str());
        RemoveDirectoryA(folder.c_str());
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return names;
        // FindFirstFileA has already filled in the first entry, so the body runs once before
        // FindNextFileA is asked for more.
        do {
            if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..")
                names.push_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        // The order of the search depends on the file system; sorting lets tests compare with
        // fixed lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Write(const char* name, const std::string& content) {
        const std::string path = folder + "\\" + name;
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
        return path;
    }
    std::string Read(const char* name) {
        std::string content;
        // A failure here is only noted, not fatal: GoogleTest's ASSERT macros need a function
        // returning void, and this one returns the content.
        EXPECT_EQ(Os::RealFiles().ReadFileInPieces(folder + "\\" + name,
                                                   [&content](std::string_view piece) {
                                                       content.append(piece);
                                                       return true;
                                                   }),
                  0u);
        return content;
    }
    // Writes `content` to `name` and commits it, or, when `commit` is false, gives up before that.
    void Output(const char* name, const std::string& content, bool commit) {
        // The object lives only within this call, so returning without the commit is what gives
        // the output up, and callers can inspect the folder straight afterwards.
        Os::OutputFile file;
        ASSERT_EQ(Os::RealFiles().CreateOutputFile(folder + "\\" + name, "", file), 0u);
        ASSERT_EQ(Os::RealFiles().WriteOutputFile(file, content), 0u);
        if (commit) {
            EXPECT_EQ(Os::RealFiles().CommitOutputFile(file).code, 0u);
        }
    }
};

TEST_F(OutputFileWin32, AFileWithTwoNamesIsWrittenInPlace) {
    // The old content is 25 bytes and the later "new" only 3, so a file written in place but not
    // shortened would show 22 old bytes at its end.
    Write("a.txt", "a much longer old content");
    // Both names now lead to one file. Replacing a.txt with a fresh file would break that link and
    // leave b.txt with the old content.
    ASSERT_TRUE(CreateHardLinkA((folder + "\\b.txt").c_str(), (folder + "\\a.txt").c_str(), nullptr));
    Output("a.txt", "abandoned", false);
    EXPECT_EQ(Read("b.txt"), "a much longer old content");
    Output("a.txt", "new", true);
    EXPECT_EQ(Read("a.txt"), "new");
    EXPECT_EQ(Read("b.txt"), "new");
    // Writing through the second name, and growing the file this time, must show under the first
    // name too.
    Output("b.txt", std::string(100000, 'x'), true);
    EXPECT_EQ(Read("a.txt"), std::string(100000, 'x'));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(OutputFileWin32, NothingReachesATargetBeforeTheCommit) {
    Write("old.txt", "old");
    Output("old.txt", "abandoned", false);
    Output("new.txt", "abandoned", false);
    EXPECT_EQ(Read("old.txt"), "old");
    // The exact list proves two things: new.txt was never made, and neither abandoned output left
    // a file of its own.
    EXPECT_EQ(Names(), std::vector<std::string>{"old.txt"});
    Output("old.txt", "replaced", true);
    Output("new.txt", "made", true);
    EXPECT_EQ(Read("old.txt"), "replaced");
    EXPECT_EQ(Read("new.txt"), "made");
    EXPECT_EQ(Names(), (std::vector<std::string>{"new.txt", "old.txt"}));
}

// Another program holds the file open without sharing writes: the commit fails as creating the file
// would, with a sharing violation, and the file keeps its content.
TEST_F(OutputFileWin32, AFileHeldOpenElsewhereGivesASharingViolation) {
    const std::string path = Write("held.txt", "old");
    // The handle shares reading only, so opening the file for writing, or deleting it, is refused
    // until it is closed.
    const HANDLE other =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    Os::OutputFailure failure;
    {
        Os::OutputFile file;
        // Creating and writing both succeed although the target is held; the conflict appears only
        // at the commit.
        ASSERT_EQ(Os::RealFiles().CreateOutputFile(path, "", file), 0u);
        ASSERT_EQ(Os::RealFiles().WriteOutputFile(file, "new"), 0u);
        failure = Os::RealFiles().CommitOutputFile(file);
    }
    // The block above has already ended the output file, so the checks below see what a failed
    // commit leaves. TearDown could not delete held.txt while this handle was open.
    CloseHandle(other);
    EXPECT_EQ(failure.code, static_cast<Os::ErrorCode>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(failure.inWriting);
    EXPECT_EQ(Read("held.txt"), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"held.txt"});
}

} // namespace
