/*
 * Splits a NUL-terminated text into arguments in one scanner, NextArgument, which the other
 * functions call repeatedly with a moving cursor. The scanner can measure without writing, so
 * callers that need the text run it twice from the same position: once for the length, once into a
 * buffer of that size. Nothing is kept between calls except the caller's cursor.
 */
#include "os/CommandLine.h"

namespace {

// NUL is left out so that skipping separators stops at the end of the text; the cast keeps bytes
// above 127 from counting as negative.
bool IsSeparator(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

// Bytes in the character that starts at `at`: two for a lead byte followed by a second byte.
std::size_t CharacterSize(const char* at, LeadBytePredicate isLeadByte) {
    // A lead byte right before the NUL counts as one byte, or the cursor would step past the end.
    if (isLeadByte != nullptr && isLeadByte(static_cast<unsigned char>(*at)) && at[1] != '\0')
        return 2;
    return 1;
}

// Collects an argument's bytes and length; the bytes only when a destination was given.
struct Emitter {
    char* destination;
    std::size_t length = 0;

    void Emit(const char* bytes, std::size_t count) {
        if (destination != nullptr)
            for (std::size_t i = 0; i < count; ++i)
                destination[length + i] = bytes[i];
        length += count;
    }
    void EmitRepeated(char c, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            Emit(&c, 1);
    }
};

} // namespace

bool NextArgument(const char*& cursor, char* destination, std::size_t* length, LeadBytePredicate isLeadByte) {
    if (length != nullptr)
        *length = 0;
    if (cursor == nullptr)
        return false;
    while (IsSeparator(*cursor))
        cursor += CharacterSize(cursor, isLeadByte);
    if (*cursor == '\0')
        return false;

    // From here the result is true even if nothing is emitted: "" in quotes is an empty argument.
    Emitter out{destination};
    bool quoted = false;
    while (*cursor != '\0') {
        if (*cursor == '\\') {
            std::size_t run = 0;
            while (*cursor == '\\') {
                ++run;
                ++cursor;
            }
            if (*cursor == '"') {
                // Before a quote, backslashes halve. Three give one backslash and a literal quote;
                // two give one backslash, and the quote is left for the next turn to toggle
                // quoting.
                out.EmitRepeated('\\', run / 2);
                if (run % 2 == 1) {
                    out.Emit(cursor, 1);
                    ++cursor;
                }
            } else {
                out.EmitRepeated('\\', run);
            }
        } else if (*cursor == '"') {
            quoted = !quoted;
            ++cursor;
        } else if (IsSeparator(*cursor) && !quoted) {
            break;
        } else {
            // Taking both bytes together keeps a second byte equal to a backslash or quote from
            // being read as one.
            const std::size_t size = CharacterSize(cursor, isLeadByte);
            out.Emit(cursor, size);
            cursor += size;
        }
    }
    if (length != nullptr)
        *length = out.length;
    return true;
}

int ArgumentCount(const char* commandLine, LeadBytePredicate isLeadByte) {
    const char* cursor = commandLine;
    // Passes over argument 0; on an empty or null text this fails and so does the loop, giving 0.
    NextArgument(cursor, nullptr, nullptr, isLeadByte);
    int count = 0;
    while (NextArgument(cursor, nullptr, nullptr, isLeadByte))
        ++count;
    return count;
}

std::string ArgumentText(const char* commandLine, int index, LeadBytePredicate isLeadByte) {
    std::string result;
    if (index < 1)
        return result;
    const char* cursor = commandLine;
    NextArgument(cursor, nullptr, nullptr, isLeadByte);
    for (int i = 1; i < index; ++i)
        if (!NextArgument(cursor, nullptr, nullptr, isLeadByte))
            return result;
    const char* probe = cursor;
    std::size_t length = 0;
    if (!NextArgument(probe, nullptr, &length, isLeadByte))
        return result;
    result.resize(length);
    NextArgument(cursor, result.data(), nullptr, isLeadByte);
    return result;
}

std::vector<std::string> SplitCommandLine(const char* commandLine, LeadBytePredicate isLeadByte) {
    std::vector<std::string> arguments;
    const char* cursor = commandLine;
    const char* probe = cursor;
    std::size_t length = 0;
    // The probe runs ahead to measure, then the cursor catches up by writing, and both meet again
    // before the next argument.
    while (NextArgument(probe, nullptr, &length, isLeadByte)) {
        std::string argument(length, '\0');
        NextArgument(cursor, argument.data(), nullptr, isLeadByte);
        arguments.push_back(std::move(argument));
        probe = cursor;
    }
    return arguments;
}
