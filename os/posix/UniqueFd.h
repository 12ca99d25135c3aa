// A file descriptor that closes itself: for descriptors that live within one function or one object.
#pragma once

#include <unistd.h>
#include <utility>

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int descriptor) : Descriptor(descriptor) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& other) noexcept : Descriptor(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return Descriptor; }
    bool IsOpen() const { return Descriptor >= 0; }
    // Gives the descriptor up without closing it.
    int Release() { return std::exchange(Descriptor, -1); }
    void Reset(int descriptor = -1) {
        if (Descriptor >= 0)
            close(Descriptor);
        Descriptor = descriptor;
    }

private:
    int Descriptor = -1;
};
