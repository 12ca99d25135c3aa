#include "engine/FileMessages.h"

#include "util/Exceptions.h"
#include "util/TextRoutines.h"

std::string FileMessage(const Os::FileService& files, const char* action, const std::string& fileName,
                        Os::ErrorCode code) {
    return std::string(action) + " \"" + files.AbsoluteName(fileName) + "\". " + TrimmedErrorText(code);
}

void ThrowCannotOpen(const Os::FileService& files, const std::string& fileName, Os::ErrorCode code) {
    throw EFOpenError(FileMessage(files, "Cannot open file", fileName, code));
}
