// The file service of this platform: the file calls of FilesPosix.cpp and OutputFilePosix.cpp.
#include "os/posix/FilesPosix.h"

namespace Os {

namespace {

class RealFileService final : public FileService {
public:
    // stat follows links, so a link to nowhere does not count as existing. A device such as
    // /dev/null passes this test but fails IsRegularFile.
    bool IsExistingFile(const std::string& name) const override { return Os::IsExistingFile(name); }
    bool IsRegularFile(const std::string& name) const override { return Os::IsRegularFile(name); }
    // Works on the text alone: in /tmp, "../x" becomes /tmp/../x and then /x, with no link
    // resolved.
    std::string AbsoluteName(const std::string& name) const override { return Os::AbsoluteName(name); }
    // Gives 0 both at the end of the file and when onPiece returns false, so a caller that stops
    // early must remember that itself.
    ErrorCode ReadFileInPieces(const std::string& name,
                               const std::function<bool(std::string_view)>& onPiece) const override {
        return Os::ReadFileInPieces(name, onPiece);
    }
    // Descriptor 0 is neither rewound nor closed, so a second call goes on after the last piece
    // read, even one that onPiece refused.
    ErrorCode ReadStandardInputInPieces(const std::function<bool(std::string_view)>& onPiece) const override {
        return Os::ReadStandardInputInPieces(onPiece);
    }
    ErrorCode CreateOutputFile(const std::string& name, const std::string& source,
                               OutputFile& file) const override {
        return Os::CreateOutputFile(name, source, file);
    }
    ErrorCode CreateStandardOutputFile(const std::string& source, OutputFile& file) const override {
        return Os::CreateStandardOutputFile(source, file);
    }
    ErrorCode WriteOutputFile(OutputFile& file, std::string_view data) const override {
        return Os::WriteOutputFile(file, data);
    }
    OutputFailure CommitOutputFile(OutputFile& file) const override { return Os::CommitOutputFile(file); }
    void DiscardOutputFile(OutputFile& file) const override { Os::DiscardOutputFile(file); }
};

} // namespace

const FileService& RealFiles() {
    static const RealFileService files;
    return files;
}

} // namespace Os
