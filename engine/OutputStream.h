// An output file written piece by piece and put in place only when complete. A stream such as
// standard output is written as the pieces come.
#pragma once

#include "os/Services.h"

#include <string>
#include <string_view>

class TOutputStream {
public:
    // Opens the output through `files`; raises EFCreateError ("Cannot create file ..."). `source` is the
    // file the output is made from while that may still be open (see Os::CreateOutputFile).
    TOutputStream(const Os::FileService& files, const std::string& fileName, const std::string& source = "");
    // Leaves the target as it was unless Commit succeeded.
    ~TOutputStream();
    TOutputStream(const TOutputStream&) = delete;
    TOutputStream& operator=(const TOutputStream&) = delete;

    // Appends the bytes; raises EWriteError ("Stream write error") when fewer could be written.
    void Write(std::string_view bytes);
    // Puts the written file in place; raises EWriteError when its bytes cannot all be stored, and
    // EFCreateError when it cannot be put in place.
    void Commit();

private:
    const Os::FileService& Files;
    std::string FileName;
    Os::OutputFile File;
};
