/*
 * Passes each file operation to the file service and turns a failure code into an exception. The
 * constructor opens File, Write adds to it and Commit finishes it. The destructor discards File
 * even after a successful Commit, so the service must accept a file already committed.
 */
#include "engine/OutputStream.h"

#include "engine/FileMessages.h"
#include "engine/StandardStreams.h"
#include "util/Exceptions.h"

TOutputStream::TOutputStream(const Os::FileService& files, const std::string& fileName,
                             const std::string& source)
    : Files(files), FileName(fileName) {
    const Os::ErrorCode code = IsStandardStreamName(fileName)
                                   ? Files.CreateStandardOutputFile(source, File)
                                   : Files.CreateOutputFile(fileName, source, File);
    if (code != 0)
        throw EFCreateError(FileMessage(Files, "Cannot create file", fileName, code));
}

TOutputStream::~TOutputStream() {
    Files.DiscardOutputFile(File);
}

void TOutputStream::Write(std::string_view bytes) {
    if (Files.WriteOutputFile(File, bytes) != 0)
        throw EWriteError("Stream write error"); // the destructor removes what was written
}

void TOutputStream::Commit() {
    const Os::OutputFailure failure = Files.CommitOutputFile(File);
    if (failure.code == 0)
        return;
    // A failure while storing bytes reads as a write error; any other names the target and its
    // code.
    if (failure.inWriting)
        throw EWriteError("Stream write error");
    throw EFCreateError(FileMessage(Files, "Cannot create file", FileName, failure.code));
}
