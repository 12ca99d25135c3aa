// The environment through the Win32 calls: %NAME% expansion by the system, its 16383-character limits,
// and values read whole however long.
#include "os/Platform.h"
#include "os/Services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <windows.h>

// windows.h turns this name into its A or W form; Fillvar's own function keeps the plain name.
#undef ExpandEnvironmentStrings

namespace {

// Sets a variable for one test and removes it afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : Name(name) {
        SetEnvironmentVariableA(name, value.c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableA(Name, nullptr); }

private:
    const char* Name;
};

TEST(EnvironmentWin32, ExpandsDefinedReferencesAndKeepsTheRest) {
    ScopedVariable greeting("FILLVAR_T_GREETING", "hi");
    std::string result;
    ASSERT_TRUE(Os::RealEnvironment().ExpandEnvironmentStrings(
        "%FILLVAR_T_GREETING%\\sub %fillvar_t_greeting% %FILLVAR_T_NONE%x 5%", result));
    EXPECT_EQ(result, "hi\\sub hi %FILLVAR_T_NONE%x 5%");
}

// Whether the system's ANSI expansion fits a text into a buffer of this many characters: Windows
// documents that the ANSI call may need room for one character beyond the terminating NUL, and newer
// Wines do need it.
bool SystemExpansionFits(const std::string& text, DWORD bufferSize) {
    std::string destination(bufferSize, '\0');
    const DWORD count = ExpandEnvironmentStringsA(text.c_str(), destination.data(), bufferSize);
    return count != 0 && count <= bufferSize;
}

TEST(EnvironmentWin32, FailsRatherThanCutBeyond16383Characters) {
    std::string result;
    // At 16383 characters the 16384-character buffer holds the text only if the system needs no more
    // than its NUL: Fillvar then gives it whole, and otherwise fails rather than cut it.
    const std::string longest(16383, 'a');
    const bool fits = SystemExpansionFits(longest, 16384);
    EXPECT_EQ(Os::RealEnvironment().ExpandEnvironmentStrings(longest, result), fits);
    if (fits) {
        EXPECT_EQ(result, longest);
    }
    EXPECT_TRUE(Os::RealEnvironment().ExpandEnvironmentStrings(std::string(16382, 'a'), result));
    EXPECT_EQ(result, std::string(16382, 'a'));
    EXPECT_FALSE(Os::RealEnvironment().ExpandEnvironmentStrings(std::string(16384, 'a'), result));

    ScopedVariable large("FILLVAR_T_LARGE", std::string(9000, 'b'));
    EXPECT_TRUE(Os::RealEnvironment().ExpandEnvironmentStrings("%FILLVAR_T_LARGE%", result));
    EXPECT_EQ(result, std::string(9000, 'b'));
    EXPECT_FALSE(
        Os::RealEnvironment().ExpandEnvironmentStrings("%FILLVAR_T_LARGE%%FILLVAR_T_LARGE%", result));
}

TEST(EnvironmentWin32, VariablesAreReadWholeAndListedAsEntries) {
    const std::string value(30000, 'v'); // beyond any fixed buffer, within the system's 32767
    ScopedVariable large("FILLVAR_T_LARGE", value);
    ScopedVariable blanks("FILLVAR_T_BLANKS", "  b  ");
    EXPECT_TRUE(Os::RealEnvironment().EnvironmentVariable("FILLVAR_T_LARGE") == value);
    EXPECT_EQ(Os::RealEnvironment().EnvironmentVariable("fillvar_t_blanks"), "  b  ");
    EXPECT_EQ(Os::RealEnvironment().EnvironmentVariable("FILLVAR_T_NONE"), "");
    const std::vector<std::string> entries = Os::RealEnvironment().EnvironmentEntries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), "FILLVAR_T_LARGE=" + value), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "FILLVAR_T_BLANKS=  b  "), entries.end());
}

} // namespace
