/*
 * Cuts a piece at its first NUL and sets the flag that makes Add ignore later pieces.
 */
#include "engine/LineSplitting.h"

std::string_view TLineJoiner::BeforeNul(std::string_view piece) {
    const void* nul = piece.empty() ? nullptr : std::memchr(piece.data(), '\0', piece.size());
    if (nul == nullptr)
        return piece;
    NulSeen = true;
    return piece.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - piece.data()));
}
