// UniqueHandle: a handle has one owner at a time and is closed once, when its owner goes, unless it
// was given up. Whether a handle is still open is asked of the system itself.
#include "os/win32/UniqueHandle.h"

#include <gtest/gtest.h>

#include <utility>
#include <windows.h>

namespace {

bool IsOpenInTheSystem(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

HANDLE NewEvent() {
    const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_NE(event, nullptr);
    return event;
}

} // namespace

TEST(UniqueHandle, ClosesItsHandleWhenDestroyedOrClosed) {
    HANDLE raw = nullptr;
    {
        const UniqueHandle owner(NewEvent());
        raw = owner.Get();
        EXPECT_TRUE(owner.IsOpen());
        EXPECT_TRUE(IsOpenInTheSystem(raw));
    }
    EXPECT_FALSE(IsOpenInTheSystem(raw));

    UniqueHandle closed(NewEvent());
    raw = closed.Get();
    EXPECT_TRUE(closed.Close());
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_FALSE(IsOpenInTheSystem(raw));
    EXPECT_TRUE(closed.Close()); // nothing left to close
}

TEST(UniqueHandle, AMoveHandsTheHandleOnAndClosesWhatItReplaces) {
    UniqueHandle first(NewEvent());
    const HANDLE raw = first.Get();
    UniqueHandle second(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(second.Get(), raw);
    EXPECT_TRUE(IsOpenInTheSystem(raw));

    UniqueHandle third(NewEvent());
    const HANDLE replaced = third.Get();
    third = std::move(second);
    EXPECT_FALSE(IsOpenInTheSystem(replaced));
    EXPECT_EQ(third.Get(), raw);
    EXPECT_TRUE(IsOpenInTheSystem(raw));
    third.Reset();
    EXPECT_FALSE(IsOpenInTheSystem(raw));
}

TEST(UniqueHandle, AReleasedHandleStaysOpen) {
    HANDLE raw = nullptr;
    {
        UniqueHandle owner(NewEvent());
        raw = owner.Release();
        EXPECT_FALSE(owner.IsOpen());
    }
    EXPECT_TRUE(IsOpenInTheSystem(raw));
    EXPECT_TRUE(CloseHandle(raw));
}

TEST(UniqueHandle, BothNoHandleValuesHoldNothing) {
    // CreateFileA fails with INVALID_HANDLE_VALUE, CreateEventA with NULL.
    for (const HANDLE none : {INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
        UniqueHandle owner(none);
        EXPECT_FALSE(owner.IsOpen());
        EXPECT_TRUE(owner.Close());
    }
    const UniqueHandle failed(CreateFileA("Z:\\no such folder\\no such file", GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_FALSE(failed.IsOpen());
}
