/*
 * Masks the secrets in console lines, ends the lines with CR LF and turns a failed write into an
 * exception. Held lines wait unmasked and take the same path on release, so secrets learned
 * meanwhile are hidden too.
 */
#include "util/Console.h"

#include "os/Platform.h"
#include "util/Exceptions.h"
#include "util/TextRoutines.h"

#include <algorithm>

namespace {
std::string ShownLine(std::string_view text, TPaddedField field, const TSecretMask& secrets) {
    std::string line;
    if (field.width == 0) {
        line = secrets.Apply(text);
    } else {
        // Masking comes before padding because it can change the length: a field shown in 8 bytes
        // gets 2 blanks for a width of 10.
        std::string laidOut(text.substr(0, field.begin));
        laidOut.append(
            PadRight(secrets.Apply(text.substr(field.begin, field.end - field.begin)), field.width));
        laidOut.append(text.substr(field.end));
        line = secrets.Apply(laidOut); // a secret that reaches past the field
    }
    line.append("\r\n");
    return line;
}

} // namespace

void TConsole::Check(Os::ErrorCode code, const char* streamName) const {
    if (code == 0)
        return;
    // Tested before the general error, so a reader that has gone never ends up as EInOutError.
    if (Os::IsClosedPipe(code)) {
        if (DropAtClosedPipe)
            return;
        throw TClosedPipe();
    }
    throw EInOutError(std::string("I/O error writing to ") + streamName + ": " + Os::ErrorText(code));
}

void TConsole::WriteOutput(std::string_view bytes) const {
    if (LinesToErrorStream)
        Check(Streams.WriteStandardError(bytes), "standard error");
    else
        Check(Streams.WriteStandardOutput(bytes), "standard output");
}

void TConsole::WriteLine(std::string_view text, TPaddedField field) {
    if (Holding) {
        constexpr std::size_t PieceSize = 1 << 20;
        // With 1048000 bytes held, a line of 600 would pass 1048576 and opens a new piece; a
        // longer line than that gets a piece reserved to its own size.
        if (Held.empty() || Held.back().text.size() + text.size() > PieceSize) {
            Held.emplace_back();
            Held.back().text.reserve(std::max(PieceSize, text.size()));
        }
        Held.back().text.append(text);
        // The end is taken after the append: lines of 5 and 3 bytes store 5 and 8.
        Held.back().lines.push_back(HeldLine{Held.back().text.size(), field});
    } else {
        WriteOutput(ShownLine(text, field, SecretValues));
    }
}

void TConsole::WriteProgressLine(std::string_view text) {
    if (!Quiet)
        WriteLine(text);
}

void TConsole::WriteErrorStreamLine(std::string_view text) {
    ReleaseLines();
    Check(Streams.WriteStandardError(ShownLine(text, {}, SecretValues)), "standard error");
}

void TConsole::ReleaseLines() {
    Holding = false;
    // Held is emptied before the first write, so when a write raises, the remaining lines are not
    // written by a later call.
    std::vector<HeldPiece> held;
    held.swap(Held);
    for (const HeldPiece& piece : held) {
        std::size_t start = 0;
        for (const HeldLine& line : piece.lines) {
            WriteOutput(ShownLine(std::string_view(piece.text).substr(start, line.end - start), line.field,
                                  SecretValues));
            start = line.end;
        }
    }
}
