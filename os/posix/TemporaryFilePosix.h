// The temporary file beside a target on POSIX, which a rename puts in its place once it is complete.
// It is made, remembered for the signal handler and removed under held signals, so no ending signal can
// leave it behind.
#pragma once

#include "os/Platform.h"
#include "os/posix/SignalsPosix.h"
#include "os/posix/UniqueFd.h"

#include <string>
#include <sys/stat.h>

class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile() { Remove(); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Makes it in `folder` (which must outlive it), for the target `name` there: like `target` when
    // there is one (owner, group, mode, extended attributes, flags), else as a redirect makes a new file
    // (0666 less the umask). EPERM when it cannot look like the target.
    [[nodiscard]] Os::ErrorCode Open(int folder, const std::string& name, const struct stat* target);
    int Descriptor() const { return File.Get(); }
    bool IsOpen() const { return !Name.empty(); }
    // Closes it, keeping the name.
    [[nodiscard]] Os::ErrorCode Close();
    // Renames it to `name` in its folder: 0, or the error of the refused rename (it is then still
    // there).
    [[nodiscard]] Os::ErrorCode RenameTo(const std::string& name);
    // Opens it again for reading, then takes its name away: what was written stays, unnamed.
    [[nodiscard]] Os::ErrorCode Unname(UniqueFd& file);
    // Closes and removes it; safe to call when there is none.
    void Remove();
    // Closes it and lets go of its folder until TakeBack: meanwhile `folderName` names the folder, for
    // the signal handler. Gives the error of the close.
    [[nodiscard]] Os::ErrorCode SetAside(const std::string& folderName);
    // `folder`, opened anew, is its folder again; it is opened again for reading.
    [[nodiscard]] Os::ErrorCode TakeBack(int folder);

private:
    int Folder = -1;
    UniqueFd File;
    std::string Name;               // its name in the folder, while there is one
    std::string NameAside;          // while it is set aside: its name with the folder's
    PosixSignals::Removable Record; // what the signal handler removes
};

// The system takes set-user-ID and set-group-ID bits off a file that is written without root's rights;
// its owner may put them back. Nothing changes for anybody else.
void RestoreMode(int file, mode_t mode);
