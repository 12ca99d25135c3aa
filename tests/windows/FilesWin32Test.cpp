// Files through the Win32 calls: the error codes and texts the file messages carry, and the sharing
// modes that keep a file from being read while another process writes it.
#include "os/Platform.h"
#include "os/Services.h"
#include "util/TextRoutines.h"

#include <gtest/gtest.h>

#include <string>
#include <windows.h>

namespace {

// These tests drive Os::RealFiles() and the error-text functions against the real system and
// compare the outcome with Win32's own constants and messages. The fixture gives each file test a
// new folder named after the process id. Write puts known bytes there with direct Win32 calls, and
// ReadAll gathers what the service hands back. TearDown deletes fixed names only, so a test that
// creates any other file or folder must add it there, or the folder stays behind.
class FilesWin32 : public testing::Test {
protected:
    std::string folder;

    void SetUp() override {
        char temporary[MAX_PATH];
        ASSERT_GT(GetTempPathA(MAX_PATH, temporary), 0u);
        folder = std::string(temporary) + "fillvar-files-test-" + std::to_string(GetCurrentProcessId());
        // CreateDirectoryA fails on an existing folder, so anything left by an earlier test in
        // this process stops the next one here.
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    }
    void TearDown() override {
        for (const char* name : {"\\data.txt", "\\ro.txt"}) {
            // DeleteFileA refuses a read-only file, so the attribute is cleared first. For a name
            // the test never made both calls just fail, and their results are ignored.
            SetFileAttributesA((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA((folder + name).c_str());
        }
        // RemoveDirectoryA takes only empty folders, so the inner one has to go first.
        RemoveDirectoryA((folder + "\\sub").c_str());
        RemoveDirectoryA(folder.c_str());
    }
    // The name must start with a backslash, since it is appended to the folder as it stands. The
    // handle is closed before the path is returned, so a later read meets no open writer.
    std::string Write(const char* name, const std::string& content) {
        const std::string path = folder + name;
        const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        CloseHandle(file);
        return path;
    }
};

// The whole file, read in pieces as the loaders read it.
Os::ErrorCode ReadAll(const std::string& name, std::string& content) {
    content.clear();
    return Os::RealFiles().ReadFileInPieces(name, [&content](std::string_view piece) {
        content.append(piece);
        return true;
    });
}

TEST_F(FilesWin32, ExistenceIsForFilesNotFolders) {
    const std::string file = Write("\\data.txt", "x");
    ASSERT_TRUE(CreateDirectoryA((folder + "\\sub").c_str(), nullptr));
    EXPECT_TRUE(Os::RealFiles().IsExistingFile(file));
    EXPECT_FALSE(Os::RealFiles().IsExistingFile(folder + "\\sub"));
    EXPECT_FALSE(Os::RealFiles().IsExistingFile(folder + "\\missing.txt"));
    EXPECT_FALSE(Os::RealFiles().IsExistingFile(""));
}

TEST_F(FilesWin32, ReadsBytesAsTheyAre) {
    // The length is given because the text holds a NUL: without it the string would end after 7
    // bytes instead of 10.
    const std::string bytes("a\r\nb\rc\n\0d\xFF", 10);
    std::string content;
    EXPECT_EQ(ReadAll(Write("\\data.txt", bytes), content), 0u);
    EXPECT_EQ(content, bytes);
}

// Definition files are read in pieces, and measured first only when they are regular files.
TEST_F(FilesWin32, ReadsInPiecesAndTellsRegularFiles) {
    std::string bytes(200000, 'x');
    // A NUL well inside the file shows that the pieces are not cut at one.
    bytes[70000] = '\0';
    const std::string path = Write("\\data.txt", bytes);
    std::string joined;
    int pieces = 0;
    EXPECT_EQ(Os::RealFiles().ReadFileInPieces(path,
                                               [&](std::string_view piece) {
                                                   joined.append(piece);
                                                   // The limit of 100 keeps the pieces from being tiny:
                                                   // 200000 bytes arrive whole only if they average at
                                                   // least 2000 bytes each.
                                                   return ++pieces < 100;
                                               }),
              0u);
    EXPECT_EQ(joined, bytes);
    EXPECT_GT(pieces, 1);
    pieces = 0;
    // The first piece makes the count 1, and 1 < 1 is false. Stopping early this way is no error,
    // so the result is still 0.
    EXPECT_EQ(Os::RealFiles().ReadFileInPieces(path, [&](std::string_view) { return ++pieces < 1; }), 0u);
    EXPECT_EQ(pieces, 1); // a false answer stops the reading
    EXPECT_EQ(
        Os::RealFiles().ReadFileInPieces(folder + "\\missing.txt", [](std::string_view) { return true; }),
        static_cast<Os::ErrorCode>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FilesWin32, FailedOpensGiveTheSystemsCodes) {
    std::string content;
    ASSERT_TRUE(CreateDirectoryA((folder + "\\sub").c_str(), nullptr));
    EXPECT_EQ(ReadAll(folder + "\\missing.txt", content), static_cast<Os::ErrorCode>(ERROR_FILE_NOT_FOUND));
    // A missing folder on the way gives a different code from a missing file in an existing
    // folder.
    EXPECT_EQ(ReadAll(folder + "\\no\\x.txt", content), static_cast<Os::ErrorCode>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(ReadAll(folder + "\\sub", content), static_cast<Os::ErrorCode>(ERROR_ACCESS_DENIED));
}

TEST_F(FilesWin32, AFileOpenForWritingElsewhereCannotBeRead) {
    const std::string path = Write("\\data.txt", "x");
    // This writer shares both reading and writing, so the refusal below can only come from the
    // reader's own sharing mode, which admits no writer.
    const HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    std::string content;
    EXPECT_EQ(ReadAll(path, content), static_cast<Os::ErrorCode>(ERROR_SHARING_VIOLATION));
    CloseHandle(writer);
    // A reader elsewhere does not stop Fillvar from reading.
    const HANDLE reader =
        CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(ReadAll(path, content), 0u);
    CloseHandle(reader);
}

TEST_F(FilesWin32, AbsoluteNamesAreFullWindowsPaths) {
    char current[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, current);
    ASSERT_GT(length, 0u);
    std::string base(current, length);
    if (base.back() != '\\')
        base += '\\';
    EXPECT_EQ(Os::RealFiles().AbsoluteName("in.txt"), base + "in.txt");
    // The forward slash becomes a backslash, "a\.." cancels out and "." drops away, which leaves
    // b\c.txt. The test creates no folder a, so the name is worked out from its text alone.
    EXPECT_EQ(Os::RealFiles().AbsoluteName("a/../b\\.\\c.txt"), base + "b\\c.txt");
    EXPECT_EQ(Os::RealFiles().AbsoluteName(folder + "\\x.txt"), folder + "\\x.txt");
    EXPECT_EQ(Os::RealFiles().AbsoluteName(""), "");
    // An absolute form longer than the 260-character buffer is shown empty.
    EXPECT_EQ(Os::RealFiles().AbsoluteName(folder + "\\" + std::string(300, 'd') + "\\x.txt"), "");
}

TEST(ErrorTextsWin32, AreTheSystemsMessages) {
    char expected[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND,
                   0, expected, sizeof expected, nullptr);
    // An empty expected text would let the comparisons below pass without showing anything.
    ASSERT_NE(expected[0], '\0');
    EXPECT_EQ(Os::ErrorText(ERROR_FILE_NOT_FOUND), expected);
    EXPECT_EQ(Os::ErrorTextLine(ERROR_FILE_NOT_FOUND), expected); // untrimmed, line break included
    const std::string trimmed = TrimmedErrorText(ERROR_FILE_NOT_FOUND);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // trimmed text is a prefix of the system's message.
    EXPECT_EQ(std::string(expected).rfind(trimmed, 0), 0u);
    EXPECT_NE(trimmed.back(), '.');
    // The cast matters where char is signed: a last letter above 127 would otherwise be negative
    // and fail the comparison. Above 32 rules out a trailing blank, CR or LF.
    EXPECT_GT(static_cast<unsigned char>(trimmed.back()), 32);
    // A code the system has no text for gives the empty text.
    EXPECT_EQ(Os::ErrorText(0x2FFFFFFF), "");
    EXPECT_EQ(Os::ErrorTextLine(0x2FFFFFFF), "");
}

} // namespace
