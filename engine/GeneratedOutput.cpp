/*
 * Gathers a generated output in pieces and puts it in place of its target only at commit. Write
 * opens the output at the first piece and holds the first failure; Complete raises that failure or
 * writes the last piece. Commit or CommitTogether may follow only a Complete that returned, since
 * neither looks at Opened or Failure.
 */
#include "engine/GeneratedOutput.h"

#include "engine/FileMessages.h"
#include "engine/StandardStreams.h"
#include "os/Platform.h"
#include "util/Exceptions.h"

void TGeneratedOutput::Write(std::string_view piece) {
    if (Failed())
        return;
    // Not handled here, only held: Complete raises it once the template has been read.
    try {
        if (!Opened)
            Open();
        WriteNow(piece);
    } catch (const Exception&) {
        // Keeps the exception's own type for the rethrow in Complete. Exceptions not derived from
        // Exception, such as std::bad_alloc, are not held and leave Write at once.
        Failure = std::current_exception();
        Close(); // nothing written stays behind, the target as it was
    }
}

void TGeneratedOutput::Complete(std::string_view lastPiece) {
    if (Failure)
        std::rethrow_exception(Failure);
    // Reached when Write was never called, so an output of one piece, even an empty one, is still
    // created.
    if (!Opened)
        Open();
    WriteNow(lastPiece);
}

void TGeneratedOutput::Commit() {
    const Os::OutputFailure failure = Files.CommitOutputFile(File);
    // Set before the raise below, so that IsPlaced answers correctly for a caller that catches the
    // failure.
    Placed = failure.code == 0 || failure.placed;
    if (failure.code != 0)
        RaiseCommitFailure(failure);
}

void TGeneratedOutput::CommitTogether(const std::vector<TGeneratedOutput*>& outputs, std::size_t& placed) {
    placed = 0;
    if (outputs.empty())
        return;
    std::vector<Os::OutputFile*> files;
    files.reserve(outputs.size());
    for (TGeneratedOutput* output : outputs)
        files.push_back(&output->File);
    std::size_t failedAt = 0;
    const Os::OutputFailure failure = outputs.front()->Files.CommitOutputFiles(files, placed, failedAt);
    // The first outputs stay in place when a later one fails: with three outputs and placed at 2,
    // outputs 0 and 1 are marked before anything is raised.
    for (std::size_t i = 0; i < placed; ++i)
        outputs[i]->Placed = true;
    if (failure.code == 0)
        return;
    outputs[failedAt]->PartlyWritten = failure.overwritten == Os::Overwritten::Partly;
    outputs[failedAt]->RaiseCommitFailure(failure);
}

void TGeneratedOutput::RaiseCommitFailure(const Os::OutputFailure& failure) const {
    // The overwritten cases are tested before placed, because they say what the target now holds;
    // the folder message would hide that.
    if (failure.overwritten == Os::Overwritten::Whole)
        throw EWriteError(FileMessage(Files, Secrets, "Cannot sync file", FileName, failure.code) +
                          "; the file holds the new text, but it may not be on the disk yet");
    if (failure.overwritten == Os::Overwritten::Partly)
        throw EWriteError(FileMessage(Files, Secrets, "Cannot write file", FileName, failure.code) +
                          "; the file holds the new text only as far as it was written, the rest is left "
                          "from before");
    if (failure.placed)
        throw EWriteError(
            FileMessage(Files, Secrets, "Cannot sync the folder of file", FileName, failure.code) +
            "; the new file is in place, but its name may not be on the disk yet");
    RaiseIfReaderGone(failure.code);
    if (failure.inWriting)
        throw EWriteError("Stream write error");
    throw EFCreateError(FileMessage(Files, Secrets, "Cannot create file", FileName, failure.code));
}

void TGeneratedOutput::Open() {
    const Os::ErrorCode code = IsStandardStreamName(FileName)
                                   ? Files.CreateStandardOutputFile(Source, File)
                                   : Files.CreateOutputFile(FileName, Source, File);
    if (code != 0) {
        // Opened is still false here, so Close will not discard an output that never opened.
        File.state.reset();
        throw EFCreateError(FileMessage(Files, Secrets, "Cannot create file", FileName, code));
    }
    Opened = true;
}

void TGeneratedOutput::WriteNow(std::string_view bytes) {
    if (Utf16) {
        bytes = Utf16->Encode(bytes);
        // Checked before the write, so no bytes from a failed encoding reach the output.
        if (Utf16->Failure())
            Utf16->Failure().Throw(FileName);
    }
    if (const Os::ErrorCode code = Files.WriteOutputFile(File, bytes); code != 0) {
        RaiseIfReaderGone(code);
        throw EWriteError("Stream write error"); // Close removes what was written
    }
}

// Returns normally in every other case, so callers go on to raise their own error.
void TGeneratedOutput::RaiseIfReaderGone(Os::ErrorCode code) const {
    // A pipe given by name is a file like any other; standard output's reader ends the run as it ends
    // any tool's.
    if (Os::IsClosedPipe(code) && (IsStandardStreamName(FileName) || Files.IsStandardOutput(FileName)))
        throw TClosedPipe();
}

void TGeneratedOutput::Close() {
    if (Opened)
        Files.DiscardOutputFile(File);
    // After a failed Write the destructor calls Close again; the cleared flag keeps it from
    // discarding twice.
    Opened = false;
    File.state.reset();
}
