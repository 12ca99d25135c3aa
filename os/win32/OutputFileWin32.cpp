// Output files on Windows: the text goes to a temporary file beside the target, which ReplaceFileA puts
// in its place (keeping the target's attributes and security) once everything is written. A file with
// more than one link, or in a folder that takes no new file, is written in place instead, when the
// whole output is ready and its size has been reserved, so a full disk leaves it as it was; when it is
// the template's own file, it is opened only then too, since Windows checks sharing per file and the
// template is still open. Targets that are not disk files (devices such as CON or NUL) are written directly.
// A disk file is flushed to the disk before it is put in place or let go of, and its move written
// through, so a crash of the machine leaves the old file or the new one.
#include "os/PlatformFiles.h"
#include "os/win32/OutputWayWin32.h"
#include "os/win32/StopsWin32.h"
#include "os/win32/UniqueHandle.h"
#include "os/win32/WriteAllWin32.h"

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A file opened here; destroying it discards what was not committed.
struct WindowsOutputFile final : Os::OutputFileState {
    ~WindowsOutputFile() override;
    enum class Way { Stream, Direct, Replace, InPlace };
    Way way = Way::Direct;
    UniqueHandle handle;   // where Write puts the bytes: the target, the temporary file or the spool
    std::string target;    // the file finally written
    std::string temporary; // the temporary file beside it, while there is one
    UniqueHandle inPlace;  // in place: the target, open for writing; opened at the commit when it is
                           // the template's own file
    std::string held;      // in place without a spool file, or standard output held in memory: the
                           // output itself
    HANDLE stream = INVALID_HANDLE_VALUE; // standard output: the process's own, borrowed, never closed
    UniqueHandle streamSpool;             // standard output held beyond memory: a temporary file
};

using Os::ErrorCode;
using Os::OutputFailure;
using State = WindowsOutputFile;

// The state of a file that CreateOutputFile made here.
State& StateOf(Os::OutputFile& output) {
    return static_cast<State&>(*output.state);
}

// Pieces in which a spool is copied into the target.
constexpr DWORD CopyPiece = 1u << 20;

// What a console stop (Ctrl+C, Ctrl+Break, closing the window) must not leave behind: every temporary
// file of the run (a folder's run holds many). The handler runs on a thread of its own; the lock keeps
// it from meeting a file half put in place.
SRWLOCK StopLock = SRWLOCK_INIT;
std::vector<std::string> PendingTemporaries;
// Folders made for the output files: removed after them where they are still empty. Kept for the whole
// process: once a file is in one, removing it fails and leaves it be.
std::vector<std::string> MadeFolders;
thread_local int StopsHeldHere = 0; // how deep this thread holds the stop, so a hold can nest

BOOL WINAPI RemoveTemporaryOnStop(DWORD) {
    AcquireSRWLockExclusive(&StopLock); // never released: the process ends
    for (const std::string& name : PendingTemporaries)
        DeleteFileA(name.c_str());
    for (auto folder = MadeFolders.rbegin(); folder != MadeFolders.rend(); ++folder)
        RemoveDirectoryA(folder->c_str());
    return FALSE; // the default handler ends the process
}

// Holds a console stop back while a file is changed; the stop comes after.
struct HeldStop {
    HeldStop() {
        if (StopsHeldHere++ == 0)
            AcquireSRWLockExclusive(&StopLock);
    }
    ~HeldStop() {
        if (--StopsHeldHere == 0)
            ReleaseSRWLockExclusive(&StopLock);
    }
    HeldStop(const HeldStop&) = delete;
    HeldStop& operator=(const HeldStop&) = delete;
};

void RememberTemporary(const std::string& name) {
    HeldStop held;
    PendingTemporaries.push_back(name);
    if (PendingTemporaries.size() == 1)
        SetConsoleCtrlHandler(RemoveTemporaryOnStop, TRUE);
}

// Called with the stop held.
void ForgetTemporary(const std::string& name) {
    const auto found = std::find(PendingTemporaries.rbegin(), PendingTemporaries.rend(), name);
    if (found == PendingTemporaries.rend())
        return;
    PendingTemporaries.erase(std::next(found).base());
    if (PendingTemporaries.empty())
        SetConsoleCtrlHandler(RemoveTemporaryOnStop, FALSE);
}

[[nodiscard]] ErrorCode LastError() {
    const DWORD code = GetLastError();
    return code != 0 ? code : ERROR_GEN_FAILURE; // a failure must never read as success
}

// What is at the target name now.
struct TargetState {
    ErrorCode error = 0; // ERROR_FILE_NOT_FOUND: nothing there yet
    bool isDisk = true;
    DWORD attributes = 0;
    DWORD links = 1;
    DWORD volume = 0; // with the index: the file's identity, whatever name leads to it
    ULONGLONG index = 0;
};

TargetState InspectTarget(const std::string& name) {
    TargetState state;
    const UniqueHandle probe(CreateFileA(name.c_str(), 0,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!probe.IsOpen()) {
        state.error = GetLastError();
        return state;
    }
    state.isDisk = GetFileType(probe.Get()) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION information{};
    if (state.isDisk && GetFileInformationByHandle(probe.Get(), &information)) {
        state.attributes = information.dwFileAttributes;
        state.links = information.nNumberOfLinks;
        state.volume = information.dwVolumeSerialNumber;
        state.index = (ULONGLONG{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    }
    return state;
}

// True when `source` names the disk file `target` is.
bool IsSourceFile(const std::string& source, const TargetState& target) {
    if (source.empty())
        return false;
    const TargetState read = InspectTarget(source);
    return read.error == 0 && read.isDisk && read.volume == target.volume && read.index == target.index;
}

UniqueHandle OpenExisting(const std::string& name) {
    return UniqueHandle(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
}

[[nodiscard]] ErrorCode OpenDirectly(State& file) {
    file.handle = OpenExisting(file.target);
    if (!file.handle.IsOpen())
        return LastError();
    file.way = State::Way::Direct;
    return 0;
}

std::string FolderOf(const std::string& name) {
    const std::string full = Os::AbsoluteName(name);
    const std::size_t separator = full.find_last_of("\\/");
    return separator == std::string::npos ? std::string(".") : full.substr(0, separator);
}

// A new file "<folder>\.fillvar-<process>-<n>.tmp"; `flags` add to its attributes. Deleting it is
// shared, so a console stop can remove it while it is open.
UniqueHandle CreateNumberedFile(const std::string& folder, DWORD flags, std::string& name) {
    const std::string stem = folder + "\\.fillvar-" + std::to_string(GetCurrentProcessId()) + "-";
    for (unsigned attempt = 0;; ++attempt) {
        name = stem + std::to_string(attempt) + ".tmp";
        UniqueHandle handle(CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | flags, nullptr));
        const DWORD code = handle.IsOpen() ? 0 : GetLastError();
        if (handle.IsOpen() || (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) || attempt >= 100)
            return handle;
    }
}

[[nodiscard]] ErrorCode OpenTemporary(State& file) {
    std::string name;
    file.handle = CreateNumberedFile(FolderOf(file.target), 0, name);
    if (!file.handle.IsOpen())
        return LastError();
    file.temporary = name;
    RememberTemporary(file.temporary);
    file.way = State::Way::Replace;
    return 0;
}

// A file in the system's temporary folder that holds the output until it goes in place; the system
// removes it when it is closed, however the process ends. None when it cannot be made: the output is
// then held in memory.
UniqueHandle OpenSpool() {
    char folder[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH)
        return UniqueHandle();
    std::string name;
    return CreateNumberedFile(std::string(folder, length - 1),
                              FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY, name);
}

// `later`: the target is the template's own file, opened only at the commit.
[[nodiscard]] ErrorCode OpenInPlace(State& file, bool later) {
    if (!later && !(file.inPlace = OpenExisting(file.target)).IsOpen())
        return LastError();
    file.way = State::Way::InPlace;
    file.handle = OpenSpool();
    return 0;
}

// The sharing violation that creating the target would meet while another program holds it open; 0
// when there is none, also when the target does not exist yet. The probe empties nothing.
[[nodiscard]] ErrorCode SharingConflict(const std::string& target) {
    if (OpenExisting(target).IsOpen())
        return 0;
    const DWORD code = GetLastError();
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ? code : 0;
}

// ReplaceFileA cannot write its change through: the file is flushed once more under its new name,
// which commits the file system's record of the change (NTFS keeps names and data in one log).
[[nodiscard]] ErrorCode FlushReplaced(const std::string& target) {
    const UniqueHandle replaced(CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!replaced.IsOpen())
        return LastError();
    return FlushFileBuffers(replaced.Get()) ? 0 : LastError();
}

[[nodiscard]] ErrorCode MoveTo(HANDLE handle, LONGLONG offset) {
    LARGE_INTEGER position{};
    position.QuadPart = offset;
    return SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) ? 0 : LastError();
}

// Copies a spool file from its start, or the output held in memory where there is none, to `to`.
[[nodiscard]] ErrorCode CopyHeld(const UniqueHandle& spoolFile, const std::string& held, HANDLE to) {
    if (!spoolFile.IsOpen())
        return WriteAll(to, held);
    const HANDLE spool = spoolFile.Get();
    if (ErrorCode code = MoveTo(spool, 0); code != 0)
        return code;
    std::vector<char> piece(CopyPiece);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(spool, piece.data(), CopyPiece, &got, nullptr))
            return LastError();
        if (got == 0)
            return 0;
        if (ErrorCode code = WriteAll(to, std::string_view(piece.data(), got)); code != 0)
            return code;
    }
}

// Copies the spool (or the held output) to the start of the target.
[[nodiscard]] ErrorCode CopyIntoTarget(const State& file) {
    return CopyHeld(file.handle, file.held, file.inPlace.Get());
}

// Standard output gets nothing of a run that fails: the output is held in memory up to this size,
// beyond it in a temporary file that the system deletes once it is closed, whatever ends the process.
constexpr std::size_t HeldInMemory = std::size_t{1} << 20;

[[nodiscard]] ErrorCode HoldForStream(State& file, std::string_view data) {
    if (!file.streamSpool.IsOpen() && file.held.size() + data.size() > HeldInMemory) {
        char folder[MAX_PATH + 1] = {};
        char name[MAX_PATH + 1] = {};
        const DWORD length = GetTempPathA(sizeof folder, folder);
        if (length > 0 && length < sizeof folder && GetTempFileNameA(folder, "fv", 0, name) != 0) {
            file.streamSpool.Reset(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                               nullptr));
            if (!file.streamSpool.IsOpen())
                DeleteFileA(name); // left in memory, as when there is no temporary folder
        }
        if (file.streamSpool.IsOpen()) {
            if (const ErrorCode code = WriteAll(file.streamSpool.Get(), file.held); code != 0)
                return code;
            std::string().swap(file.held);
        }
    }
    if (!file.streamSpool.IsOpen()) {
        file.held.append(data);
        return 0;
    }
    return WriteAll(file.streamSpool.Get(), data);
}

// Hands the held output on to standard output whole.
[[nodiscard]] ErrorCode PassOnToStream(const State& file) {
    return CopyHeld(file.streamSpool, file.held, file.stream);
}

OutputFailure WriteInPlace(State& file) {
    // A console stop now would leave half a file: it waits until the file is whole.
    HeldStop held;
    LARGE_INTEGER size{};
    LARGE_INTEGER before{};
    if (!file.handle.IsOpen())
        size.QuadPart = static_cast<LONGLONG>(file.held.size());
    else if (!GetFileSizeEx(file.handle.Get(), &size))
        return {LastError(), true};
    const HANDLE target = file.inPlace.Get();
    if (!GetFileSizeEx(target, &before))
        return {LastError(), true};
    // The full size reserved first: a disk without room fails here, with the file as it was.
    if (size.QuadPart > before.QuadPart) {
        if (ErrorCode code = MoveTo(target, size.QuadPart); code != 0)
            return {code, true};
        if (!SetEndOfFile(target))
            return {LastError(), true};
    }
    if (ErrorCode code = MoveTo(target, 0); code != 0)
        return {code, true};
    // From the first byte copied on, the old content is gone: a failure says how much of the new is there.
    ErrorCode code = CopyIntoTarget(file);
    if (code == 0)
        code = MoveTo(target, size.QuadPart);
    if (code == 0 && !SetEndOfFile(target))
        code = LastError();
    if (code != 0)
        return {code, true, false, Os::Overwritten::Partly};
    // On the disk before the file is let go of.
    if (!FlushFileBuffers(target))
        code = LastError();
    if (!file.inPlace.Close() && code == 0)
        code = LastError();
    return {code, true, code != 0, code != 0 ? Os::Overwritten::Whole : Os::Overwritten::No};
}

[[nodiscard]] ErrorCode CreateFor(const std::string& name, const std::string& source, State& file) {
    if (name.empty())
        return ERROR_PATH_NOT_FOUND;
    file.target = name;
    const TargetState state = InspectTarget(name);
    TargetFacts facts;
    facts.error = state.error;
    facts.isDisk = state.isDisk;
    facts.isFolder = (state.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.isReadOnly = (state.attributes & FILE_ATTRIBUTE_READONLY) != 0;
    facts.links = state.links;
    facts.isSource = state.error == 0 && state.isDisk && IsSourceFile(source, state);
    const OutputChoice choice = ChooseOutputWay(facts);
    if (choice.refusal != 0)
        return choice.refusal;
    switch (choice.way) {
    case OutputWay::Direct:
        return OpenDirectly(file);
    case OutputWay::InPlace:
    case OutputWay::InPlaceLater:
        return OpenInPlace(file, choice.way == OutputWay::InPlaceLater);
    case OutputWay::New:
        return OpenTemporary(file);
    case OutputWay::Replace:
        break;
    }
    const ErrorCode code = OpenTemporary(file);
    if (code == ERROR_ACCESS_DENIED) // a folder where no new file may be made
        return OpenInPlace(file, facts.isSource);
    return code;
}

void Discard(State& file) {
    file.handle.Reset();
    file.streamSpool.Reset();
    file.inPlace.Reset();
    if (!file.temporary.empty()) {
        HeldStop held;
        DeleteFileA(file.temporary.c_str());
        ForgetTemporary(file.temporary);
        file.temporary.clear();
    }
    file.held.clear();
}

WindowsOutputFile::~WindowsOutputFile() {
    Discard(*this);
}

} // namespace

namespace Os {

ErrorCode CreateOutputFile(const std::string& name, const std::string& source, OutputFile& output) {
    output.state = std::make_unique<State>();
    return CreateFor(name, source, StateOf(output));
}

ErrorCode CreateStandardOutputFile(const std::string& /*source: held in any case*/, OutputFile& output) {
    output.state = std::make_unique<State>();
    State& file = StateOf(output);
    const HANDLE stream = GetStdHandle(STD_OUTPUT_HANDLE);
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE)
        return ERROR_INVALID_HANDLE;
    file.way = State::Way::Stream;
    file.stream = stream;
    return 0;
}

ErrorCode WriteOutputFile(OutputFile& output, std::string_view data) {
    State& file = StateOf(output);
    if (file.way == State::Way::Stream)
        return HoldForStream(file, data);
    if (file.way == State::Way::InPlace && !file.handle.IsOpen()) {
        file.held.append(data);
        return 0;
    }
    return WriteAll(file.handle.Get(), data);
}

OutputFailure CommitOutputFile(OutputFile& output) {
    State& file = StateOf(output);
    if (file.way == State::Way::Stream)
        return {PassOnToStream(file), true};
    if (file.way == State::Way::InPlace) {
        if (!file.inPlace.IsOpen() && !(file.inPlace = OpenExisting(file.target)).IsOpen())
            return {LastError(), false};
        return WriteInPlace(file);
    }
    if (file.way == State::Way::Direct)
        return {file.handle.Close() ? 0 : LastError(), false};
    // The temporary file's data reaches the disk before a name points at it.
    if (!FlushFileBuffers(file.handle.Get()))
        return {LastError(), true};
    if (!file.handle.Close())
        return {LastError(), false};
    // A file held open elsewhere fails as creating it would, with "Sharing violation", which tells the
    // user what to do; the replacement would say "Access denied" and may leave a file of its own behind.
    if (const ErrorCode conflict = SharingConflict(file.target); conflict != 0)
        return {conflict, false};
    HeldStop held;
    // ReplaceFileA keeps the target's attributes and security; a new target is simply moved in, the
    // move written through to the disk.
    const bool replaced = ReplaceFileA(file.target.c_str(), file.temporary.c_str(), nullptr,
                                       REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
    if (!replaced && !MoveFileExA(file.temporary.c_str(), file.target.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {LastError(), false};
    ForgetTemporary(file.temporary);
    file.temporary.clear(); // now the target's name
    if (!replaced)
        return {};
    const ErrorCode code = FlushReplaced(file.target);
    return {code, false, code != 0};
}

OutputFailure CommitOutputFiles(const std::vector<OutputFile*>& files, std::size_t& placed,
                                std::size_t& failedAt) {
    // Each file is flushed on its own: Windows has no way to write several out at once.
    return CommitEachOutputFile(RealFiles(), files, placed, failedAt);
}

void SetOutputFileAside(OutputFile& /*output: handles are plentiful, so it keeps them*/) {}

void DiscardOutputFile(OutputFile& output) {
    if (output.state)
        Discard(StateOf(output));
}

void WithStopsHeld(const std::function<void()>& work) {
    HeldStop held;
    work();
}

ErrorCode MakeFolderRemovedOnStop(const std::string& name) {
    HeldStop held; // no stop between making it and remembering it
    if (!CreateDirectoryA(name.c_str(), nullptr))
        return LastError();
    MadeFolders.push_back(name);
    return 0;
}

} // namespace Os
