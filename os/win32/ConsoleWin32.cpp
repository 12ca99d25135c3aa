// The console service on Windows: whole writes to the standard handles, never through the C streams.
#include "os/Services.h"
#include "os/win32/WriteAllWin32.h"

#include <windows.h>

namespace Os {

namespace {

[[nodiscard]] ErrorCode WriteStandardStream(DWORD standardHandle, std::string_view bytes) {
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

class RealConsoleService final : public ConsoleService {
public:
    ErrorCode WriteStandardOutput(std::string_view bytes) const override {
        return WriteStandardStream(STD_OUTPUT_HANDLE, bytes);
    }
    ErrorCode WriteStandardError(std::string_view bytes) const override {
        return WriteStandardStream(STD_ERROR_HANDLE, bytes);
    }
};

} // namespace

const ConsoleService& RealConsole() {
    static const RealConsoleService console;
    return console;
}

} // namespace Os
