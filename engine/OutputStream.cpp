#include "engine/OutputStream.h"

#include "engine/LineFile.h"
#include "util/Exceptions.h"

TOutputStream::TOutputStream(const std::string& fileName) : FileName(fileName) {
    if (const Os::ErrorCode code = Os::CreateOutputFile(fileName, File); code != 0)
        throw EFCreateError(FileMessage("Cannot create file", fileName, code));
}

TOutputStream::~TOutputStream() {
    Os::DiscardOutputFile(File);
}

void TOutputStream::Write(std::string_view bytes) {
    if (Os::WriteOutputFile(File, bytes) != 0)
        throw EWriteError("Stream write error"); // the destructor removes what was written
}

void TOutputStream::Commit() {
    const Os::OutputFailure failure = Os::CommitOutputFile(File);
    if (failure.code == 0)
        return;
    if (failure.inWriting)
        throw EWriteError("Stream write error");
    throw EFCreateError(FileMessage("Cannot create file", FileName, failure.code));
}
