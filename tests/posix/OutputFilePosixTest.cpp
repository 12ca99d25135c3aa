// Output files on POSIX that are streams of the process (/dev/fd/N): written, committed, discarded or
// refused, the stream is borrowed and stays open for the process.
#include "os/Services.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// A pipe, both ends closed at the end of the test.
struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(ends), 0); }
    ~Pipe() {
        close(ends[0]);
        close(ends[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int Read() const { return ends[0]; }
    int Write() const { return ends[1]; }
    std::string Name(int end) const { return "/dev/fd/" + std::to_string(end); }
    std::string Available() const {
        char bytes[64];
        const int flags = fcntl(Read(), F_GETFL);
        fcntl(Read(), F_SETFL, flags | O_NONBLOCK);
        const ssize_t got = read(Read(), bytes, sizeof bytes);
        fcntl(Read(), F_SETFL, flags);
        return got > 0 ? std::string(bytes, static_cast<std::size_t>(got)) : std::string();
    }
};

bool IsOpen(int descriptor) {
    return fcntl(descriptor, F_GETFD) != -1;
}

// Written as it comes, or held back when it is also the template's file; then committed or discarded.
TEST(OutputFilePosix, AStreamOfTheProcessStaysOpen) {
    struct Case {
        bool isSource;
        bool commit;
        const char* expected;
    };
    for (const Case& each :
         {Case{false, true, "ab"}, Case{false, false, "a"}, Case{true, true, "ab"}, Case{true, false, ""}}) {
        const Pipe pipe;
        const std::string name = pipe.Name(pipe.Write());
        {
            Os::OutputFile file;
            ASSERT_EQ(Os::RealFiles().CreateOutputFile(name, each.isSource ? name : "", file), 0u);
            EXPECT_EQ(Os::RealFiles().WriteOutputFile(file, "a"), 0u);
            if (each.commit) {
                EXPECT_EQ(Os::RealFiles().WriteOutputFile(file, "b"), 0u);
                EXPECT_EQ(Os::RealFiles().CommitOutputFile(file).code, 0u);
            }
            Os::RealFiles().DiscardOutputFile(file);
        }
        EXPECT_TRUE(IsOpen(pipe.Write())) << each.isSource << each.commit;
        EXPECT_EQ(pipe.Available(), each.expected) << each.isSource << each.commit;
    }
}

TEST(OutputFilePosix, AStreamOpenOnlyForReadingIsRefusedAndStaysOpen) {
    const Pipe pipe;
    {
        Os::OutputFile file;
        EXPECT_EQ(Os::RealFiles().CreateOutputFile(pipe.Name(pipe.Read()), "", file),
                  static_cast<Os::ErrorCode>(EBADF));
        Os::RealFiles().DiscardOutputFile(file);
    }
    EXPECT_TRUE(IsOpen(pipe.Read()));
}

} // namespace
