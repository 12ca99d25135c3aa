// Files on Windows: existence and kind, reading in pieces and absolute names (output files are in
// OutputFileWin32.cpp).
#include "os/PlatformFiles.h"
#include "os/win32/UniqueHandle.h"

#include <windows.h>

namespace {

HANDLE OpenForReading(const std::string& name) {
    return CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads the handle to its end, or until `onPiece` returns false.
[[nodiscard]] Os::ErrorCode ReadPieces(HANDLE file, const std::function<bool(std::string_view)>& onPiece) {
    std::string piece(1 << 16, '\0');
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr)) {
            // A pipe whose writer has closed it has come to its end.
            const DWORD code = GetLastError();
            return code == ERROR_BROKEN_PIPE ? 0 : code;
        }
        if (got == 0 || !onPiece(std::string_view(piece.data(), got)))
            return 0;
    }
}

} // namespace

namespace Os {

bool IsExistingFile(const std::string& name) {
    WIN32_FIND_DATAA found{};
    const UniqueFindHandle search(FindFirstFileA(name.c_str(), &found));
    if (!search.IsOpen())
        return false;
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string AbsoluteName(const std::string& name) {
    // A name whose absolute form does not fit the 260-character buffer is shown empty, like an empty name.
    char buffer[MAX_PATH];
    const DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, buffer, nullptr);
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

bool IsStandardOutput(const std::string& /*name*/) {
    // Only "-" names standard output here: a console, pipe or redirected file has no other name.
    return false;
}

ErrorCode ReadFileInPieces(const std::string& name, const std::function<bool(std::string_view)>& onPiece) {
    const UniqueHandle file(OpenForReading(name));
    if (!file.IsOpen())
        return GetLastError();
    return ReadPieces(file.Get(), onPiece);
}

ErrorCode ReadStandardInputInPieces(const std::function<bool(std::string_view)>& onPiece) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return ERROR_INVALID_HANDLE;
    return ReadPieces(input, onPiece);
}

} // namespace Os
