#include "os/posix/TemporaryFilePosix.h"

#include "os/posix/FileIdentityPosix.h"
#include "os/posix/SignalsPosix.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

using Os::ErrorCode;

[[nodiscard]] ErrorCode LastError() {
    return static_cast<ErrorCode>(errno);
}

std::string TemporaryName() {
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = ".fillvar-";
    for (int i = 0; i < 10; ++i)
        name += Letters[random() % (sizeof Letters - 1)];
    return name;
}

// Gives the file the owner, group and mode of `target`; false when it cannot have them all (only root
// gives a file away; a group needs membership; the kernel drops set-group-ID otherwise).
bool TakeOnLooks(int descriptor, const struct stat& target) {
    struct stat now {};
    if (fstat(descriptor, &now) != 0)
        return false;
    if ((now.st_uid != target.st_uid || now.st_gid != target.st_gid) &&
        fchown(descriptor, target.st_uid, target.st_gid) != 0)
        return false;
    if (fchmod(descriptor, target.st_mode & 07777) != 0 || fstat(descriptor, &now) != 0)
        return false;
    return now.st_uid == target.st_uid && now.st_gid == target.st_gid &&
           (now.st_mode & 07777) == (target.st_mode & 07777);
}

} // namespace

ErrorCode TemporaryFile::Open(int folder, const std::string& name, const struct stat* target) {
    Folder = folder;
    {
        // Made and remembered under held signals, so no signal can come between and leave it behind.
        PosixSignals::HeldSignals held;
        for (int attempt = 0; !File.IsOpen(); ++attempt) {
            std::string candidate = TemporaryName();
            File.Reset(openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              target != nullptr ? 0600 : 0666));
            if (!File.IsOpen() && (errno != EEXIST || attempt >= 100))
                return LastError();
            if (File.IsOpen())
                Name = std::move(candidate);
        }
        Record.folder = folder;
        Record.name = Name.c_str();
        PosixSignals::RememberTemporaryFile(Record);
    }
    if (target != nullptr &&
        (!TakeOnLooks(File.Get(), *target) || !TakeOnIdentity(File.Get(), folder, name, *target))) {
        Remove();
        return EPERM;
    }
    return 0;
}

ErrorCode TemporaryFile::Close() {
    return close(File.Release()) == 0 ? 0 : LastError();
}

ErrorCode TemporaryFile::RenameTo(const std::string& name) {
    PosixSignals::HeldSignals held;
    if (renameat(Folder, Name.c_str(), Folder, name.c_str()) != 0)
        return LastError();
    PosixSignals::ForgetTemporaryFile(Record);
    Name.clear(); // now the target's name
    return 0;
}

ErrorCode TemporaryFile::Unname(UniqueFd& file) {
    file.Reset(openat(Folder, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const ErrorCode code = file.IsOpen() ? 0 : LastError();
    Remove();
    return code;
}

void TemporaryFile::Remove() {
    PosixSignals::HeldSignals held;
    File.Reset();
    if (Name.empty())
        return;
    unlinkat(Record.folder, Record.name, 0); // where the signal handler would find it, set aside or not
    PosixSignals::ForgetTemporaryFile(Record);
    Name.clear();
    NameAside.clear();
}

ErrorCode TemporaryFile::SetAside(const std::string& folderName) {
    PosixSignals::HeldSignals held;
    NameAside = folderName + "/" + Name;
    Record.folder = AT_FDCWD;
    Record.name = NameAside.c_str();
    Folder = -1;
    return Close();
}

ErrorCode TemporaryFile::TakeBack(int folder) {
    {
        PosixSignals::HeldSignals held;
        Folder = folder;
        Record.folder = folder;
        Record.name = Name.c_str();
        NameAside.clear();
    }
    File.Reset(openat(folder, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    return File.IsOpen() ? 0 : LastError();
}

void RestoreMode(int file, mode_t mode) {
    struct stat now {};
    if (fstat(file, &now) == 0 && (now.st_mode & 07777) != mode && fchmod(file, mode) != 0) {
        // Not the owner: the file keeps what the system left, as after any write.
    }
}
