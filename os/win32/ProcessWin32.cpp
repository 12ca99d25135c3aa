// The process on Windows: the raw command line split by Fillvar's own rules, console streams, exit.
#include "os/CommandLine.h"
#include "os/OsServices.h"
#include "os/win32/WriteAllWin32.h"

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

Os::ErrorCode WriteStandardStream(DWORD standardHandle, std::string_view bytes) {
    if (bytes.empty())
        return 0;
    const HANDLE stream = GetStdHandle(standardHandle);
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE) {
        // A failure the system gave no code for must still read as one.
        const DWORD code = GetLastError();
        return code != 0 ? code : ERROR_WRITE_FAULT;
    }
    return WriteAll(stream, bytes);
}

} // namespace

namespace Os {

void PrepareProcess(int, char**) {
    // Binary mode, so anything written through the C streams keeps its CR LF as it is.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

int ArgumentCount() {
    return ::ArgumentCount(GetCommandLineA(), IsLeadByte);
}

std::string ArgumentText(int index) {
    if (index <= 0)
        return ExecutablePath();
    return ::ArgumentText(GetCommandLineA(), index, IsLeadByte);
}

bool HelpBySlashQuestion() {
    return true;
}

ErrorCode WriteStandardOutput(std::string_view bytes) {
    return WriteStandardStream(STD_OUTPUT_HANDLE, bytes);
}

ErrorCode WriteStandardError(std::string_view bytes) {
    return WriteStandardStream(STD_ERROR_HANDLE, bytes);
}

void ExitProcess(std::uint32_t code) {
    std::fflush(nullptr);
    ::ExitProcess(code);
}

} // namespace Os
