#include "engine/GeneratedOutput.h"

#include "util/Exceptions.h"

void TGeneratedOutput::Write(std::string_view piece) {
    if (Failed())
        return;
    // Not handled here, only held: Finish raises it once the template has been read.
    try {
        if (!Stream)
            Stream.emplace(Files, FileName, TemplateName);
        Stream->Write(piece);
    } catch (const Exception&) {
        Failure = std::current_exception();
        Stream.reset(); // nothing written stays behind, the target as it was
    }
}

void TGeneratedOutput::Finish(std::string_view lastPiece) {
    if (Failure)
        std::rethrow_exception(Failure);
    if (!Stream)
        Stream.emplace(Files, FileName, TemplateName);
    Stream->Write(lastPiece);
    Stream->Commit();
}
