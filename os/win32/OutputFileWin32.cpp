// Output files on Windows: the text goes to a temporary file beside the target, which replaces the
// target only once everything is written, so a failed run never leaves a half-written file or destroys
// an input of the same name. Targets that are not disk files (devices such as CON or NUL) are written
// directly.
#include "os/OsServices.h"

#include <windows.h>

#include <string>

namespace {

using Os::ErrorCode;
using Os::OutputFile;

// WriteFile counts in DWORDs; larger texts go in pieces of this size.
constexpr DWORD LargestTransfer = 0x40000000u;

HANDLE HandleOf(const OutputFile& file) {
    return reinterpret_cast<HANDLE>(file.handle);
}

// What is at the target name now.
struct TargetState {
    ErrorCode error = 0; // ERROR_FILE_NOT_FOUND: nothing there yet
    bool isDisk = true;
    DWORD attributes = 0;
};

TargetState InspectTarget(const std::string& name) {
    TargetState state;
    const HANDLE probe = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        state.error = GetLastError();
        return state;
    }
    state.isDisk = GetFileType(probe) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION information{};
    if (state.isDisk && GetFileInformationByHandle(probe, &information))
        state.attributes = information.dwFileAttributes;
    CloseHandle(probe);
    return state;
}

ErrorCode OpenDirectly(OutputFile& file, DWORD creation) {
    const HANDLE handle = CreateFileA(file.target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, creation,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError();
    file.handle = reinterpret_cast<std::intptr_t>(handle);
    return 0;
}

std::string FolderOf(const std::string& name) {
    const std::string full = Os::AbsoluteName(name);
    const std::size_t separator = full.find_last_of("\\/");
    return separator == std::string::npos ? std::string(".") : full.substr(0, separator);
}

ErrorCode OpenTemporary(OutputFile& file) {
    const std::string folder = FolderOf(file.target);
    const std::string stem = folder + "\\.fillvar-" + std::to_string(GetCurrentProcessId()) + "-";
    for (unsigned attempt = 0;; ++attempt) {
        const std::string temporary = stem + std::to_string(attempt) + ".tmp";
        const HANDLE handle = CreateFileA(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            file.handle = reinterpret_cast<std::intptr_t>(handle);
            file.temporary = temporary;
            return 0;
        }
        const ErrorCode code = GetLastError();
        if ((code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) || attempt >= 100)
            return code;
    }
}

} // namespace

namespace Os {

ErrorCode CreateOutputFile(const std::string& name, OutputFile& file) {
    file = OutputFile{};
    if (name.empty())
        return ERROR_PATH_NOT_FOUND;
    file.target = name;
    const TargetState state = InspectTarget(name);
    if (state.error == ERROR_FILE_NOT_FOUND)
        return OpenTemporary(file);
    if (state.error != 0)
        return state.error;
    if (!state.isDisk)
        return OpenDirectly(file, OPEN_EXISTING);
    // A folder, and a read-only file, are never replaced, also where the file system would let the
    // owner do it (Wine running as root).
    if ((state.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        return ERROR_ACCESS_DENIED;
    const ErrorCode code = OpenTemporary(file);
    // A writable file in a folder where no new file may be made is still written, in place.
    if (code == ERROR_ACCESS_DENIED)
        return OpenDirectly(file, CREATE_ALWAYS);
    return code;
}

ErrorCode WriteOutputFile(OutputFile& file, std::string_view data) {
    while (!data.empty()) {
        const DWORD wanted =
            data.size() > LargestTransfer ? LargestTransfer : static_cast<DWORD>(data.size());
        DWORD written = 0;
        if (!WriteFile(HandleOf(file), data.data(), wanted, &written, nullptr))
            return GetLastError();
        if (written == 0)
            return ERROR_WRITE_FAULT;
        data.remove_prefix(written);
    }
    return 0;
}

ErrorCode CommitOutputFile(OutputFile& file) {
    ErrorCode code = CloseHandle(HandleOf(file)) ? 0 : GetLastError();
    file.handle = -1;
    if (code == 0 && !file.temporary.empty()) {
        // ReplaceFileA keeps the target's attributes and security; a new target is simply moved in.
        const bool replaced =
            ReplaceFileA(file.target.c_str(), file.temporary.c_str(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) ||
            MoveFileExA(file.temporary.c_str(), file.target.c_str(), MOVEFILE_REPLACE_EXISTING);
        if (!replaced)
            code = GetLastError();
    }
    if (code == 0)
        file.temporary.clear(); // now the target's name
    return code;
}

void DiscardOutputFile(OutputFile& file) {
    if (file.handle != -1)
        CloseHandle(HandleOf(file));
    file.handle = -1;
    if (!file.temporary.empty())
        DeleteFileA(file.temporary.c_str());
    file.temporary.clear();
}

} // namespace Os
