/*
 * Gathers output bytes in an unnamed file or in memory until they are copied out. Location says
 * whether File or Held has the bytes, so it must change along with them. Open picks the place and
 * Write appends there; when a file runs out of room, Write has MoveOn carry the earlier bytes to
 * the next place, then tries the new ones again. CopyPieces does the reading for MoveOn and CopyTo
 * with pread, which leaves the file's write position alone.
 */
#include "os/posix/SpoolPosix.h"

#include "os/posix/FileCallsLinux.h"
#include "os/posix/WriteAllPosix.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

using Os::ErrorCode;

// Pieces in which a spool is copied.
constexpr std::size_t CopyPiece = 1 << 20;

[[nodiscard]] ErrorCode LastError() {
    return static_cast<ErrorCode>(errno);
}

// Reads the first `size` bytes of `from` and hands them to `sink` piece by piece, with their offsets.
template <typename Sink> [[nodiscard]] ErrorCode CopyPieces(int from, off_t size, Sink&& sink) {
    std::vector<char> piece(static_cast<std::size_t>(std::min<off_t>(CopyPiece, size)));
    for (off_t offset = 0; offset < size;) {
        const auto wanted = static_cast<std::size_t>(std::min<off_t>(CopyPiece, size - offset));
        const ssize_t got = pread(from, piece.data(), wanted, offset);
        if (got < 0 && errno == EINTR)
            continue;
        // End of file before `size` bytes means the file is shorter than expected: EIO ends the
        // loop, which would otherwise never advance.
        if (got <= 0)
            return got < 0 ? LastError() : EIO;
        if (const ErrorCode code =
                sink(std::string_view(piece.data(), static_cast<std::size_t>(got)), offset);
            code != 0)
            return code;
        offset += got;
    }
    return 0;
}

} // namespace

// EFBIG comes back as an error only while SIGXFSZ is ignored, as SetStartDispositions arranges; by
// default that signal ends the process.
bool OutOfRoom(ErrorCode code) {
    return code == ENOSPC || code == EDQUOT || code == EFBIG;
}

void Spool::Open(Place from, int folder, bool forNewFile, std::size_t memoryBound) {
    File.Reset();
    Adopted = false;
    Location = Place::Memory;
    MemoryBound = from == Place::Memory ? memoryBound : 0;
    if (from == Place::Folder) {
        File = OpenUnnamedFile(folder, ".", forNewFile ? 0666 : 0600);
        if (File.IsOpen()) {
            Location = Place::Folder;
            return;
        }
    }
    if (from == Place::Memory)
        return;
    const char* temporary = std::getenv("TMPDIR");
    if (temporary == nullptr || *temporary == '\0')
        temporary = "/tmp";
    File = OpenUnnamedFile(AT_FDCWD, temporary, 0600);
    if (File.IsOpen())
        Location = Place::TemporaryFolder;
}

void Spool::Adopt(UniqueFd file) {
    File = std::move(file);
    Location = Place::Folder;
    Adopted = true;
}

ErrorCode Spool::Write(std::string_view data) {
    for (;;) {
        // With a bound of 100 and 90 bytes held, 10 more still fit, while 20 more move the spool
        // first.
        if (Location == Place::Memory && MemoryBound != 0 && Held.size() + data.size() > MemoryBound) {
            MemoryBound = 0; // tried once: where TMPDIR takes no file, the rest stays in memory too
            Open(Place::TemporaryFolder, -1, false);
            if (Location != Place::Memory) {
                if (const ErrorCode code = WriteAll(File.Get(), Held); code != 0)
                    return code;
                // The swap gives the memory back; clear() could keep the capacity.
                std::string().swap(Held);
            }
        }
        if (Location == Place::Memory) {
            Held.append(data);
            return 0;
        }
        // The length before this write. A write that fails midway may leave part of `data` behind
        // it; MoveOn copies only `kept` bytes and the loop writes `data` whole, so nothing is
        // doubled.
        const off_t kept = lseek(File.Get(), 0, SEEK_CUR);
        const ErrorCode code = WriteAll(File.Get(), data);
        if (code == 0 || !OutOfRoom(code) || kept < 0)
            return code;
        if (const ErrorCode moved = MoveOn(kept); moved != 0)
            return moved;
    }
}

ErrorCode Spool::MoveOn(off_t kept) {
    // Keeps the full file open as the source, since Open resets File.
    const UniqueFd old(std::move(File));
    Place next = Location == Place::Folder ? Place::TemporaryFolder : Place::Memory;
    for (;;) {
        Open(next, -1, false);
        if (Location == Place::Memory) {
            Held.clear();
            return CopyPieces(old.Get(), kept, [this](std::string_view piece, off_t) {
                Held.append(piece);
                return ErrorCode{0};
            });
        }
        const ErrorCode code = CopyPieces(
            old.Get(), kept, [this](std::string_view piece, off_t) { return WriteAll(File.Get(), piece); });
        if (code == 0)
            return 0;
        File.Reset();
        Location = Place::Memory;
        if (!OutOfRoom(code))
            return code;
        // TMPDIR filled up during the copy: the second round starts again from `old`, which is
        // still whole, and ends in memory.
        next = Place::Memory;
    }
}

off_t Spool::Size() const {
    if (Location == Place::Memory)
        return static_cast<off_t>(Held.size());
    return lseek(File.Get(), 0, SEEK_END);
}

ErrorCode Spool::CopyTo(int to, At at) const {
    // -1 makes WriteAll write at the descriptor's position; otherwise each piece goes to the
    // offset it had in the spool.
    const off_t start = at == At::Start ? 0 : -1;
    if (Location == Place::Memory)
        return WriteAll(to, Held, start);
    const off_t size = Size();
    if (size < 0)
        return LastError();
    return CopyPieces(File.Get(), size, [to, start](std::string_view piece, off_t offset) {
        return WriteAll(to, piece, start < 0 ? -1 : offset);
    });
}

void Spool::Clear() {
    File.Reset();
    Adopted = false;
    Held.clear();
    Location = Place::Memory;
}
