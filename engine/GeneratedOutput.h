// The output of a generated file, written in pieces while the template is still being read.
#pragma once

#include "engine/Utf16Text.h"
#include "os/Services.h"
#include "util/SecretMask.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Opens the output (a file, or standard output for "-") when its first piece is ready and puts it in
// place at the end. A failure to open or write it waits until the template has been read to its end,
// so a read error is still the one reported, and the "Writing output file" line still comes before an
// output error. Unless finished, the target stays as it was.
class TGeneratedOutput {
public:
    // `source`: the file being read, which the output may be (see Os::CreateOutputFile). `secrets` are
    // hidden from the name in a message; they must outlive the output.
    TGeneratedOutput(const Os::FileService& files, const TSecretMask& secrets, std::string fileName,
                     std::string source = "")
        : Files(files), Secrets(secrets), FileName(std::move(fileName)), Source(std::move(source)) {}
    ~TGeneratedOutput() { Close(); }
    TGeneratedOutput(const TGeneratedOutput&) = delete;
    TGeneratedOutput& operator=(const TGeneratedOutput&) = delete;

    // From now on the pieces are 8-bit text written as UTF-16 in that byte order, the mark first.
    void WriteUtf16(bool bigEndian) { Utf16.emplace(bigEndian); }
    // Writes the piece, opening the output first if needed; after a failure, does nothing.
    void Write(std::string_view piece);
    // True once opening or writing the output has failed: further pieces need not be made.
    bool Failed() const { return Failure != nullptr; }
    // Writes the last piece and puts the output in place. Raises the failure held, if any, else
    // EFCreateError ("Cannot create file ...") or EWriteError ("Stream write error").
    void Finish(std::string_view lastPiece) {
        Complete(lastPiece);
        Commit();
    }
    // Writes the last piece, opening the output first if needed; raises the failure held, if any. The
    // output then waits, complete, for Commit.
    void Complete(std::string_view lastPiece);
    // The complete output lets go of what it holds open until Commit.
    void SetAside() {
        if (Opened)
            Files.SetOutputFileAside(File);
    }
    // Puts the complete output in place; raises EFCreateError or EWriteError.
    void Commit();
    // Puts complete outputs of one file service in place as one step, the cost of the disk shared
    // (Os::FileService::CommitOutputFiles), each letting go of what it held once it is in place.
    // Gives how many are in place in `placed`, the first ones, also when it raises the first failure
    // as Commit would.
    static void CommitTogether(const std::vector<TGeneratedOutput*>& outputs, std::size_t& placed);
    // True once the new file is in place, also when syncing its folder then failed.
    bool IsPlaced() const { return Placed; }
    // True when its commit failed part-way through overwriting it in place: neither new nor as it was.
    bool IsPartlyWritten() const { return PartlyWritten; }
    const std::string& Name() const { return FileName; }

private:
    // Raises EFCreateError when the output cannot be opened.
    void Open();
    // Raises EWriteError when fewer bytes could be written, and an Exception when the bytes cannot be
    // written as UTF-16.
    void WriteNow(std::string_view bytes);
    // Raises TClosedPipe when `code` says that the reader of standard output, the output, has gone.
    void RaiseIfReaderGone(Os::ErrorCode code) const;
    // Raises the failure of the commit as EFCreateError or EWriteError.
    [[noreturn]] void RaiseCommitFailure(const Os::OutputFailure& failure) const;
    // Lets go of the output; what was written and not committed is removed.
    void Close();

    const Os::FileService& Files;
    const TSecretMask& Secrets;
    std::string FileName;
    std::string Source;
    Os::OutputFile File;
    bool Opened = false;
    bool Placed = false;
    bool PartlyWritten = false;
    std::exception_ptr Failure;
    std::optional<TUtf16Encoder> Utf16;
};
