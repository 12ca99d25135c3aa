// Bytes gathered for output, written through a pointer: the expansion's hot path appends many short
// runs, and each costs a bounds check and a copy, nothing more.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

class TPieceBuffer {
public:
    explicit TPieceBuffer(std::size_t capacity = 256)
        : Data(std::make_unique_for_overwrite<char[]>(capacity)), Capacity(capacity) {}

    // Room for `count` more bytes at the end; Advance(count) then keeps what was written there.
    char* Room(std::size_t count) {
        if (Capacity - Used < count)
            Grow(count);
        return Data.get() + Used;
    }
    void Advance(std::size_t count) { Used += count; }
    void Append(const char* bytes, std::size_t count) {
        Copy(Room(count), bytes, count);
        Used += count;
    }
    void Append(std::string_view bytes) { Append(bytes.data(), bytes.size()); }

    std::size_t Size() const { return Used; }
    std::string_view View() const { return std::string_view(Data.get(), Used); }
    std::string_view ViewFrom(std::size_t start) const { return View().substr(start); }
    // Drops everything from `size` on.
    void Truncate(std::size_t size) { Used = size; }
    void Clear() { Used = 0; }

private:
    // Most runs are shorter than 32 bytes: two overlapping copies each, without a call.
    static void Copy(char* to, const char* from, std::size_t count) {
        if (count > 32) {
            std::memcpy(to, from, count);
        } else if (count >= 16) {
            CopyWord<16>(to, from);
            CopyWord<16>(to + count - 16, from + count - 16);
        } else if (count >= 8) {
            CopyWord<8>(to, from);
            CopyWord<8>(to + count - 8, from + count - 8);
        } else if (count >= 4) {
            CopyWord<4>(to, from);
            CopyWord<4>(to + count - 4, from + count - 4);
        } else {
            for (std::size_t at = 0; at < count; ++at)
                to[at] = from[at];
        }
    }
    template <std::size_t Size> static void CopyWord(char* to, const char* from) {
        char word[Size];
        std::memcpy(word, from, Size);
        std::memcpy(to, word, Size);
    }

    void Grow(std::size_t count) {
        std::size_t capacity = 2 * Capacity;
        if (capacity - Used < count)
            capacity = Used + count;
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        if (Used != 0)
            std::memcpy(data.get(), Data.get(), Used);
        Data = std::move(data);
        Capacity = capacity;
    }

    std::unique_ptr<char[]> Data;
    std::size_t Capacity = 0;
    std::size_t Used = 0;
};
