// The operating-system services Fillvar relies on. One implementation file per platform
// (os/posix, os/win32) is chosen by the build; nothing here names a platform type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Os {

// Error code of the last failed call, as the platform numbers it (errno or GetLastError).
using ErrorCode = std::uint32_t;

// Takes over the process: records the arguments, prepares the console streams and the locale.
void StartProcess(int argc, char** argv);

// Number of program arguments after argument 0.
int ArgumentCount();
// Argument `index` (1-based); index 0 or below gives the executable's full path; past the end, "".
std::string ArgumentText(int index);

// Full path of the running executable.
std::string ModulePath();

// True when the name denotes an existing file that is not a directory.
bool IsExistingFile(const std::string& name);

// The absolute form of a name for messages; empty when it cannot be formed (an empty name).
std::string AbsoluteName(const std::string& name);

// Reads the whole file until its end. Returns 0 or the error code of the failed open.
ErrorCode ReadWholeFile(const std::string& name, std::string& content);

enum class WriteOutcome { Written, CannotCreate, ShortWrite };
struct WriteResult {
    WriteOutcome outcome;
    ErrorCode code; // the error behind CannotCreate
};
// Creates or empties the file and writes `data` into it.
WriteResult WriteWholeFile(const std::string& name, std::string_view data);

// The system's message text for an error code, as the system gives it.
std::string ErrorText(ErrorCode code);

// Key comparison without regard to letter case, by the user's locale.
bool SameKeyText(std::string_view a, std::string_view b);
// A form of the key that is equal for two keys exactly when SameKeyText holds for them.
std::string FoldedKey(std::string_view key);

// Writes the bytes to standard output / standard error; throws EInOutError when they cannot be written.
void WriteStandardOutput(std::string_view bytes);
void WriteStandardError(std::string_view bytes);

// Every NAME=VALUE entry of the process environment, in the environment's order.
std::vector<std::string> EnvironmentEntries();
// The value of one environment variable; "" when it is not set.
std::string EnvironmentVariable(const std::string& name);
// Replaces %NAME% references to defined variables; false (and `result` undefined) when the text or its
// expansion is longer than 16383 characters.
bool ExpandEnvironmentStrings(std::string_view text, std::string& result);

// A started child process; what the numbers hold is the platform's business.
struct ChildProcess {
    std::intptr_t process = 0;
    std::intptr_t thread = 0;
};
// Starts the command line as a child process in Fillvar's environment and directory.
// Returns 0, or the error code of the failed start.
ErrorCode StartChildProcess(const std::string& commandLine, ChildProcess& child);
// Waits without a time limit for the child to end and gives its exit code.
std::uint32_t WaitForChildProcess(const ChildProcess& child);
// Gives back what the platform holds for the child.
void CloseChildProcess(ChildProcess& child);
// The system's message for an error code exactly as it is shown, its own line break at the end.
std::string SystemErrorText(ErrorCode code);

// Ends the process with the 32-bit code; the platform may cut it to fewer bits.
[[noreturn]] void ExitProcess(std::uint32_t code);

} // namespace Os
