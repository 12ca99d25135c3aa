// A Win32 handle that closes itself: for handles that live within one function or one object. Both
// values Windows uses for "no handle" count as none: CreateFileA and FindFirstFileA give
// INVALID_HANDLE_VALUE, most other calls NULL. Handles Fillvar only borrows (its standard handles) are
// kept as plain HANDLEs, never in one of these.
#pragma once

#include <windows.h>

#include <utility>

template <class Closer> class BasicUniqueHandle {
public:
    BasicUniqueHandle() = default;
    explicit BasicUniqueHandle(HANDLE handle) : Handle(handle) {}
    ~BasicUniqueHandle() { Reset(); }
    BasicUniqueHandle(BasicUniqueHandle&& other) noexcept : Handle(other.Release()) {}
    BasicUniqueHandle& operator=(BasicUniqueHandle&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    BasicUniqueHandle(const BasicUniqueHandle&) = delete;
    BasicUniqueHandle& operator=(const BasicUniqueHandle&) = delete;

    HANDLE Get() const { return Handle; }
    bool IsOpen() const { return Handle != INVALID_HANDLE_VALUE && Handle != nullptr; }
    // Gives the handle up without closing it.
    HANDLE Release() { return std::exchange(Handle, INVALID_HANDLE_VALUE); }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (IsOpen())
            Closer::Close(Handle);
        Handle = handle;
    }
    // Closes the handle now, for a caller that must know whether that worked (a file's last data can
    // fail to reach the disk only then). True when there was nothing to close.
    [[nodiscard]] bool Close() {
        if (!IsOpen())
            return true;
        return Closer::Close(Release()) != FALSE;
    }

private:
    HANDLE Handle = INVALID_HANDLE_VALUE;
};

struct HandleCloser {
    static BOOL Close(HANDLE handle) { return CloseHandle(handle); }
};
// What FindFirstFileA gives is closed by FindClose, not CloseHandle.
struct FindHandleCloser {
    static BOOL Close(HANDLE handle) { return FindClose(handle); }
};

using UniqueHandle = BasicUniqueHandle<HandleCloser>;
using UniqueFindHandle = BasicUniqueHandle<FindHandleCloser>;
