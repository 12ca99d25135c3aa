// The Win32 child-process service: texts of messages that carry inserts.
#include "os/Platform.h"

#include <gtest/gtest.h>
#include <windows.h>

TEST(ChildProcessWin32, MessagesWithInsertsKeepTheirText) {
    // Error 193's text names the program as "%1"; without the inserts ignored it came out empty.
    const std::string text = Os::ErrorTextLine(ERROR_BAD_EXE_FORMAT);
    EXPECT_NE(text.find("%1"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}
