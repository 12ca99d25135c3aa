// The output of a generated file, written in pieces while the template is still being read.
#pragma once

#include "engine/OutputStream.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>

// Opens the output when its first piece is ready and puts it in place at the end. A failure to open or
// write it waits until the template has been read to its end, so a read error is still the one
// reported, and the "Writing output file" line still comes before an output error.
class TGeneratedOutput {
public:
    // `templateName`: the file being read, which the output may be (see Os::CreateOutputFile).
    TGeneratedOutput(const Os::FileService& files, std::string fileName, std::string templateName)
        : Files(files), FileName(std::move(fileName)), TemplateName(std::move(templateName)) {}

    // Writes the piece, opening the output first if needed; after a failure, does nothing.
    void Write(std::string_view piece);
    // True once opening or writing the output has failed: further pieces need not be made.
    bool Failed() const { return Failure != nullptr; }
    // Writes the last piece and puts the output in place; raises the failure held, if any.
    void Finish(std::string_view lastPiece);

private:
    const Os::FileService& Files;
    std::string FileName;
    std::string TemplateName;
    std::optional<TOutputStream> Stream; // the destructor leaves the target as it was unless finished
    std::exception_ptr Failure;
};
