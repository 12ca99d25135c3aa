// The file service, the same on every platform: each call is the platform's file call of its name.
#include "os/PlatformFiles.h"

namespace Os {

namespace {

// Holds no data of its own: what an output needs between its creation and its commit travels in
// the caller's OutputFile. The Os:: in front of each call is required, because inside the class
// the bare name finds the member itself, and the method would call itself without end.
class RealFileService final : public FileService {
public:
    bool IsExistingFile(const std::string& name) const override { return Os::IsExistingFile(name); }
    bool IsStandardOutput(const std::string& name) const override { return Os::IsStandardOutput(name); }
    std::string AbsoluteName(const std::string& name) const override { return Os::AbsoluteName(name); }
    // The callback goes down by reference and the error code comes back unchanged, so stopping
    // early by returning false is handled entirely in the platform's reading loop.
    ErrorCode ReadFileInPieces(const std::string& name,
                               const std::function<bool(std::string_view)>& onPiece) const override {
        return Os::ReadFileInPieces(name, onPiece);
    }
    ErrorCode ReadStandardInputInPieces(const std::function<bool(std::string_view)>& onPiece) const override {
        return Os::ReadStandardInputInPieces(onPiece);
    }
    // The caller owns `file` and must hand the same object to the later write, commit or discard
    // calls, since its state lives there.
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
    // Overrides the base class's default, which would commit the files one by one through
    // CommitEachOutputFile, so here the platform's own batch commit decides the order of the steps
    // and sets `placed` and `failedAt`.
    OutputFailure CommitOutputFiles(const std::vector<OutputFile*>& files, std::size_t& placed,
                                    std::size_t& failedAt) const override {
        return Os::CommitOutputFiles(files, placed, failedAt);
    }
    void DiscardOutputFile(OutputFile& file) const override { Os::DiscardOutputFile(file); }
    void SetOutputFileAside(OutputFile& file) const override { Os::SetOutputFileAside(file); }
    bool IsExistingFolder(const std::string& name) const override { return Os::IsExistingFolder(name); }
    ErrorCode ListFolderFiles(const std::string& folder, std::vector<std::string>& files,
                              std::string& failedAt) const override {
        return Os::ListFolderFiles(folder, files, failedAt);
    }
    std::string NameInFolder(const std::string& folder, const std::string& relative) const override {
        return Os::NameInFolder(folder, relative);
    }
    ErrorCode MakeFoldersFor(const std::string& name, std::vector<std::string>& made) const override {
        return Os::MakeFoldersFor(name, made);
    }
    void RemoveFolder(const std::string& name) const override { Os::RemoveFolder(name); }
    bool IsInsideFolder(const std::string& name, const std::string& folder) const override {
        return Os::IsInsideFolder(name, folder);
    }
    std::string OutputFileKey(const std::string& name) const override { return Os::OutputFileKey(name); }
    std::string FileNameFault(const std::string& relative) const override {
        return Os::FileNameFault(relative);
    }
    void ReserveOpenFiles(bool reserve) const override { Os::ReserveOpenFiles(reserve); }
    void WithStopsHeld(const std::function<void()>& work) const override { Os::WithStopsHeld(work); }
};

} // namespace

const FileService& RealFiles() {
    // Built on the first call, which C++ makes thread-safe, and shared by every later one. The
    // returned reference stays valid until static destruction, so callers may keep it but must not
    // delete it.
    static const RealFileService files;
    return files;
}

} // namespace Os
