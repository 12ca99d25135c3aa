#include "engine/FileMessages.h"

#include "engine/StandardStreams.h"
#include "util/Exceptions.h"
#include "util/TextRoutines.h"

std::string FileMessage(const Os::FileService& files, const TSecretMask& secrets, const char* action,
                        const std::string& fileName, Os::ErrorCode code) {
    // A standard stream has no absolute name: it is named as the user wrote it.
    const std::string shown =
        IsStandardStreamName(fileName) ? fileName : files.AbsoluteName(secrets.Apply(fileName));
    return std::string(action) + " \"" + shown + "\". " + TrimmedErrorText(code);
}

void ThrowCannotOpen(const Os::FileService& files, const TSecretMask& secrets, const std::string& fileName,
                     Os::ErrorCode code) {
    throw EFOpenError(FileMessage(files, secrets, "Cannot open file", fileName, code));
}
