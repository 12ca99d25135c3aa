// The console of a run: whole lines, each ended by CR LF, with every secret value it knows hidden.
#pragma once

#include "os/Services.h"
#include "util/SecretMask.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes [begin, end) of a line, padded with blanks to `width` bytes once the secrets in them are
// hidden, so that what follows lines up whatever was masked. A width of 0: no such part.
struct TPaddedField {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint32_t width = 0;
};

class TConsole {
public:
    // Lines go to `streams`; a stream that cannot be written raises EInOutError ("I/O error writing to
    // standard output: <system text>"), or TClosedPipe when its reader has gone. A quiet console
    // ("-quiet") leaves out the progress lines.
    explicit TConsole(const Os::ConsoleService& streams, bool quiet = false)
        : Streams(streams), Quiet(quiet) {}

    // The secret values to hide. A line is masked when it goes out, with every value known by then.
    TSecretMask& Secrets() { return SecretValues; }
    const TSecretMask& Secrets() const { return SecretValues; }

    // One line on standard output; `field`, when given, is padded as it is shown.
    void WriteLine(std::string_view text, TPaddedField field = {});
    // One line on standard output unless the console is quiet.
    void WriteProgressLine(std::string_view text);
    // One line on standard error, after the lines held back.
    void WriteErrorStreamLine(std::string_view text);

    // Standard output carries the run's output: the lines meant for it go to standard error instead,
    // and an error line is written once.
    void KeepStandardOutputForData() { LinesToErrorStream = true; }
    bool StandardOutputIsData() const { return LinesToErrorStream; }
    // A line that cannot be written because its reader has gone is dropped, not raised: "-C" still
    // waits for its child and ends with the child's code.
    void DropLinesAtClosedPipe() { DropAtClosedPipe = true; }

    // Holds standard-output lines back until ReleaseLines: while definitions are loaded, a secret that
    // comes later may already stand in an earlier line.
    void HoldLines() { Holding = true; }
    // Writes the lines held back and stops holding.
    void ReleaseLines();

private:
    void WriteOutput(std::string_view bytes) const;
    // Raises for a failed write (`code` not 0) to the stream named, unless it is dropped.
    void Check(Os::ErrorCode code, const char* streamName) const;

    const Os::ConsoleService& Streams;
    TSecretMask SecretValues;
    bool Quiet;
    bool Holding = false;
    bool LinesToErrorStream = false;
    bool DropAtClosedPipe = false;
    // The lines held back as handed over, unmasked, one after another in pieces of about a mebibyte:
    // many lines may wait, and pieces never need to move as they grow.
    struct HeldLine {
        std::size_t end; // in the piece's text
        TPaddedField field;
    };
    struct HeldPiece {
        std::string text;
        std::vector<HeldLine> lines;
    };
    std::vector<HeldPiece> Held;
};
