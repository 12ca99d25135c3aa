// Folders on POSIX, as a template folder is filled into an output folder: the walk through the
// template folder, the folders made for the outputs, and where a name leads once its links are followed.
#include "os/PlatformFiles.h"
#include "os/posix/OutputPlacePosix.h"
#include "os/posix/SignalsPosix.h"
#include "os/posix/SyncPosix.h"
#include "os/posix/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using Os::ErrorCode;

[[nodiscard]] ErrorCode LastError() {
    return static_cast<ErrorCode>(errno);
}

struct CloseFolder {
    void operator()(DIR* folder) const { closedir(folder); }
};
using FolderList = std::unique_ptr<DIR, CloseFolder>;

// The identity of a folder on the way down, so a link back up is met as a loop, not followed forever.
struct FolderIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderIdentity&) const = default;
};

struct Walk {
    const std::string& top;
    std::vector<std::string>& files;
    std::string& failedAt;
    std::vector<FolderIdentity> above; // the folders from the top down to the one being listed
};

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// Lists the folder open as `descriptor`, `relative` to the top (empty for the top itself).
[[nodiscard]] ErrorCode ListFolder(Walk& walk, UniqueFd descriptor, const std::string& relative) {
    const int at = descriptor.Get();
    FolderList list(fdopendir(at));
    if (!list)
        return LastError();
    static_cast<void>(descriptor.Release()); // the list closes it now
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(list.get());
        if (entry == nullptr) {
            if (errno == 0)
                return 0;
            walk.failedAt = relative.empty() ? walk.top : Os::NameInFolder(walk.top, relative);
            return LastError();
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = Joined(relative, name);
        struct stat status {};
        if (fstatat(at, name.c_str(), &status, 0) != 0) {
            walk.failedAt = Os::NameInFolder(walk.top, path);
            return LastError();
        }
        if (S_ISREG(status.st_mode)) {
            walk.files.push_back(path);
            continue;
        }
        if (!S_ISDIR(status.st_mode))
            continue;
        const FolderIdentity identity{status.st_dev, status.st_ino};
        if (std::find(walk.above.begin(), walk.above.end(), identity) != walk.above.end()) {
            walk.failedAt = Os::NameInFolder(walk.top, path);
            return ELOOP;
        }
        UniqueFd inner(openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!inner.IsOpen()) {
            walk.failedAt = Os::NameInFolder(walk.top, path);
            return LastError();
        }
        walk.above.push_back(identity);
        const ErrorCode code = ListFolder(walk, std::move(inner), path);
        walk.above.pop_back();
        if (code != 0)
            return code;
    }
}

// The absolute name with every link followed; for a name that does not exist (yet), that of the part
// that does, with the rest added, also when that part is a file (nothing can be made under it, and
// making it says so). Empty when it cannot be told: a link that leads nowhere, a part that cannot be
// looked at.
std::string ResolvedName(const std::string& name) {
    std::string head = name.empty() ? std::string(".") : name;
    std::string tail;
    for (;;) {
        if (char* real = realpath(head.c_str(), nullptr)) {
            std::string resolved(real);
            std::free(real);
            resolved = Os::AbsoluteName(tail.empty() ? resolved : resolved + "/" + tail);
            while (resolved.size() > 1 && resolved.back() == '/')
                resolved.pop_back();
            return resolved;
        }
        struct stat status {};
        if ((errno != ENOENT && errno != ENOTDIR) || lstat(head.c_str(), &status) == 0)
            return std::string(); // also a link that leads nowhere: writing through it goes who knows where
        const std::string folder = FolderPartOf(head);
        std::string last = folder.empty() ? head : head.substr(folder.size());
        while (!last.empty() && last.front() == '/')
            last.erase(0, 1);
        tail = tail.empty() ? last : last + "/" + tail;
        head = folder.empty() ? std::string(".") : folder;
    }
}

// A folder made for the outputs, which a signal removes after their temporary files where it is still
// empty. Kept for the whole process: once a file is in it, removing it fails and leaves it be.
struct MadeFolder {
    std::string name;
    PosixSignals::Removable record;
};
std::deque<MadeFolder> MadeFolders; // a deque, so the records stay where the handler finds them

void RememberMadeFolder(const std::string& name) {
    MadeFolder& made = MadeFolders.emplace_back();
    made.name = name;
    made.record.folder = AT_FDCWD;
    made.record.name = made.name.c_str();
    made.record.isFolder = true;
    PosixSignals::RememberTemporaryFile(made.record);
}

// Raises the soft limit of open files to the hard one.
void RaiseOpenFileLimit() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max)
        return;
    const rlim_t soft = limit.rlim_cur;
    limit.rlim_cur = limit.rlim_max;
    // An unlimited hard limit still stops at the kernel's own bound; a million is below any of those.
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0 && limit.rlim_max == RLIM_INFINITY) {
        limit.rlim_cur = std::max<rlim_t>(soft, rlim_t{1} << 20);
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            // The soft limit stays: outputs set aside until the commit hold no descriptor anyway.
        }
    }
}

} // namespace

namespace Os {

bool IsExistingFolder(const std::string& name) {
    struct stat status {};
    return !name.empty() && stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

ErrorCode ListFolderFiles(const std::string& folder, std::vector<std::string>& files, std::string& failedAt) {
    Walk walk{folder, files, failedAt, {}};
    UniqueFd top(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!top.IsOpen() || fstat(top.Get(), &status) != 0) {
        failedAt = folder;
        return LastError();
    }
    walk.above.push_back(FolderIdentity{status.st_dev, status.st_ino});
    const ErrorCode code = ListFolder(walk, std::move(top), std::string());
    std::sort(files.begin(), files.end());
    return code;
}

std::string NameInFolder(const std::string& folder, const std::string& relative) {
    if (!folder.empty() && folder.back() == '/')
        return folder + relative;
    return folder + "/" + relative;
}

ErrorCode MakeFoldersFor(const std::string& name, std::vector<std::string>& made) {
    std::vector<std::string> missing;
    for (std::string folder = FolderPartOf(name); !folder.empty(); folder = FolderPartOf(folder)) {
        struct stat status {};
        if (stat(folder.c_str(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                return ENOTDIR;
            break;
        }
        if (errno != ENOENT)
            return LastError();
        missing.push_back(folder);
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        // The mode of mkdir -p: all that the umask leaves.
        PosixSignals::HeldSignals held; // no signal between making it and remembering it
        if (mkdir(folder->c_str(), 0777) != 0)
            return LastError();
        RememberMadeFolder(*folder);
        made.push_back(*folder);
        // Its name reaches the disk with the folder that holds it, so the files put in it later do.
        const std::string holder = FolderPartOf(*folder);
        const UniqueFd above(open(holder.empty() ? "." : holder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (const ErrorCode code = above.IsOpen() ? SyncFolder(above.Get()) : LastError(); code != 0)
            return code;
    }
    return 0;
}

void RemoveFolder(const std::string& name) {
    if (rmdir(name.c_str()) != 0) {
        // Not empty any more (someone else put a file there) or gone already: it stays as it is.
    }
}

bool IsInsideFolder(const std::string& name, const std::string& folder) {
    const std::string inner = ResolvedName(name);
    const std::string outer = ResolvedName(folder);
    if (inner.empty() || outer.empty())
        return false;
    if (inner == outer || outer == "/")
        return true;
    return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
           inner[outer.size()] == '/';
}

std::string OutputFileKey(const std::string& name) {
    // An existing file by its identity, so a second name of it is met too; a new one by where it leads.
    struct stat status {};
    if (stat(name.c_str(), &status) == 0)
        return "file " + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    const std::string resolved = ResolvedName(name);
    return resolved.empty() ? resolved : "name " + resolved;
}

std::string FileNameFault(const std::string& /*relative: a listed name can be made again*/) {
    return std::string();
}

void ReserveOpenFiles(bool reserve) {
    // The most that putting one output in place opens at once, with room to spare.
    constexpr int Spare = 8;
    static std::vector<UniqueFd> spare;
    if (!reserve) {
        spare.clear();
        return;
    }
    RaiseOpenFileLimit();
    while (spare.size() < Spare) {
        UniqueFd held(open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (!held.IsOpen())
            break; // none left even now: the first output fails, before anything is touched
        spare.push_back(std::move(held));
    }
}

void WithStopsHeld(const std::function<void()>& work) {
    PosixSignals::HeldSignals held;
    work();
}

} // namespace Os
