// The process on Windows: the raw command line split by Fillvar's own rules, and the exit.
#include "os/CommandLine.h"
#include "os/Process.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

// Lead bytes of the ANSI code page, so a double-byte character is stepped over whole, as CharNextA does.
bool IsLeadByte(unsigned char byte) {
    return IsDBCSLeadByte(byte) != FALSE;
}

// Full path of the running executable, which argument 0 stands for.
std::string ExecutablePath() {
    char path[261];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, length < sizeof path ? length : sizeof path - 1);
}

} // namespace

namespace Os {

ProcessStart PrepareProcess(int, char**) {
    // Binary mode, so anything written through the C streams keeps its CR LF as it is.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The C runtime's argv follows other rules than Fillvar's, so the raw line is split here.
    const char* commandLine = GetCommandLineA();
    ProcessStart start{{ExecutablePath()}, true};
    const int count = ::ArgumentCount(commandLine, IsLeadByte);
    for (int index = 1; index <= count; ++index)
        start.arguments.push_back(::ArgumentText(commandLine, index, IsLeadByte));
    return start;
}

void ExitProcess(const ProcessEnd& end) {
    std::fflush(nullptr);
    ::ExitProcess(end.exitCode); // Windows has no signals to end by
}

bool IsClosedPipe(ErrorCode code) {
    // The pipe is being closed, has ended, or its other end is gone: the system names it either way.
    return code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED;
}

void ExitForClosedPipe() {
    constexpr std::uint32_t GenerationError = 65534; // the output did not reach its reader
    ExitProcess(ProcessEnd{GenerationError, 0});
}

} // namespace Os
