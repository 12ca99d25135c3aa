// Folders on Windows, as a template folder is filled into an output folder: the walk through the
// template folder, the folders made for the outputs, and where a name leads.
#include "os/PlatformFiles.h"
#include "os/win32/StopsWin32.h"
#include "os/win32/UniqueHandle.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace {

using Os::ErrorCode;

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Lists `relative` (empty for the top) below `top`. A linked folder is walked like any other: the
// system's limit on the length of a name ends a link that leads back up.
[[nodiscard]] ErrorCode ListFolder(const std::string& top, const std::string& relative,
                                   std::vector<std::string>& files, std::string& failedAt) {
    const std::string folder = relative.empty() ? top : Os::NameInFolder(top, relative);
    WIN32_FIND_DATAA found{};
    const UniqueFindHandle search(FindFirstFileA(Os::NameInFolder(folder, "*").c_str(), &found));
    if (!search.IsOpen()) {
        failedAt = folder;
        const DWORD code = GetLastError();
        return code != 0 ? code : ERROR_GEN_FAILURE;
    }
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string path = relative.empty() ? name : relative + "\\" + name;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            // Devices have no entry in a folder: what is listed and not a folder is a file.
            files.push_back(path);
        } else if (const ErrorCode code = ListFolder(top, path, files, failedAt); code != 0) {
            return code;
        }
    } while (FindNextFileA(search.Get(), &found));
    const DWORD code = GetLastError();
    if (code == ERROR_NO_MORE_FILES)
        return 0;
    failedAt = folder;
    return code != 0 ? code : ERROR_GEN_FAILURE;
}

// The folder that holds `name`; empty for a name without a folder part. A drive ("C:") or a root
// ("C:\", "\") is kept as it stands.
std::string FolderPart(const std::string& name) {
    std::size_t end = name.size();
    while (end > 1 && IsSeparator(name[end - 1]))
        --end;
    std::size_t separator = end;
    while (separator > 0 && !IsSeparator(name[separator - 1]) && name[separator - 1] != ':')
        --separator;
    if (separator == 0)
        return std::string();
    std::size_t keep = separator;
    while (keep > 1 && IsSeparator(name[keep - 1]) && name[keep - 2] != ':')
        --keep;
    return name.substr(0, keep);
}

bool Exists(const std::string& name) {
    return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The absolute name in upper case, without a separator at its end: Windows names are compared so.
std::string ComparableName(const std::string& name) {
    std::string full = Os::AbsoluteName(name);
    while (full.size() > 3 && IsSeparator(full.back()))
        full.pop_back();
    std::replace(full.begin(), full.end(), '/', '\\');
    if (!full.empty())
        CharUpperBuffA(full.data(), static_cast<DWORD>(full.size()));
    return full;
}

// True when the part of a name (no separator in it) is a device of Windows: CON, PRN, AUX, NUL,
// COM1 to COM9 or LPT1 to LPT9, in any case, with any extension and blanks before it.
bool IsDeviceName(std::string part) {
    part = part.substr(0, part.find('.'));
    while (!part.empty() && part.back() == ' ')
        part.pop_back();
    if (part.empty())
        return false;
    CharUpperBuffA(part.data(), static_cast<DWORD>(part.size()));
    if (part == "CON" || part == "PRN" || part == "AUX" || part == "NUL")
        return true;
    return part.size() == 4 && (part.compare(0, 3, "COM") == 0 || part.compare(0, 3, "LPT") == 0) &&
           part[3] >= '1' && part[3] <= '9';
}

} // namespace

namespace Os {

bool IsExistingFolder(const std::string& name) {
    const DWORD attributes = name.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

ErrorCode ListFolderFiles(const std::string& folder, std::vector<std::string>& files, std::string& failedAt) {
    const ErrorCode code = ListFolder(folder, std::string(), files, failedAt);
    std::sort(files.begin(), files.end());
    return code;
}

std::string NameInFolder(const std::string& folder, const std::string& relative) {
    if (!folder.empty() && (IsSeparator(folder.back()) || folder.back() == ':'))
        return folder + relative;
    return folder + "\\" + relative;
}

ErrorCode MakeFoldersFor(const std::string& name, std::vector<std::string>& made) {
    std::vector<std::string> missing;
    for (std::string folder = FolderPart(name); !folder.empty() && !Exists(folder);
         folder = FolderPart(folder))
        missing.push_back(folder);
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (const ErrorCode code = MakeFolderRemovedOnStop(*folder); code != 0)
            return code;
        made.push_back(*folder);
    }
    return 0;
}

void RemoveFolder(const std::string& name) {
    if (!RemoveDirectoryA(name.c_str())) {
        // Not empty any more, or gone already: it stays as it is.
    }
}

bool IsInsideFolder(const std::string& name, const std::string& folder) {
    const std::string inner = ComparableName(name);
    const std::string outer = ComparableName(folder);
    if (inner.empty() || outer.empty())
        return false;
    if (inner == outer)
        return true;
    const bool outerIsRoot = IsSeparator(outer.back());
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
           (outerIsRoot || inner[outer.size()] == '\\');
}

std::string OutputFileKey(const std::string& name) {
    // An existing file by its identity, so a link or a second name of it is met too; a new one by its
    // name as Windows compares names, without regard to case.
    const HANDLE file = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION information{};
        const bool known = GetFileInformationByHandle(file, &information) != 0;
        CloseHandle(file);
        if (known)
            return "file " + std::to_string(information.dwVolumeSerialNumber) + ":" +
                   std::to_string(information.nFileIndexHigh) + ":" +
                   std::to_string(information.nFileIndexLow);
    }
    const std::string comparable = ComparableName(name);
    return comparable.empty() ? comparable : "name " + comparable;
}

std::string FileNameFault(const std::string& relative) {
    for (std::size_t start = 0; start <= relative.size();) {
        std::size_t end = start;
        while (end < relative.size() && !IsSeparator(relative[end]))
            ++end;
        const std::string part = relative.substr(start, end - start);
        if (IsDeviceName(part))
            return "has the name of a device of Windows (" + part + "): no file can be read or made by it";
        if (!part.empty() && (part.back() == ' ' || part.back() == '.'))
            return "has a name that ends in a blank or a dot: Windows can neither read nor make such a file";
        start = end + 1;
    }
    return std::string();
}

void ReserveOpenFiles(bool /*reserve: handles have no per-process limit a folder comes near*/) {}

} // namespace Os
