// The real services: each call goes to the platform function of its name. The objects hold nothing, so
// one of each serves the whole process.
#include "os/Services.h"

namespace Os {

namespace {

// Each body spells out Os:: because the plain name would find the member itself first and call it
// without end. The unnamed namespace keeps the class private to this file, so callers reach it
// only as a FileService.
class RealFileService final : public FileService {
public:
    bool IsExistingFile(const std::string& name) const override { return Os::IsExistingFile(name); }
    bool IsRegularFile(const std::string& name) const override { return Os::IsRegularFile(name); }
    std::string AbsoluteName(const std::string& name) const override { return Os::AbsoluteName(name); }
    ErrorCode ReadFileInPieces(const std::string& name,
                               const std::function<bool(std::string_view)>& onPiece) const override {
        return Os::ReadFileInPieces(name, onPiece);
    }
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
    // The methods can be const because what changes during a write belongs to the caller's
    // OutputFile. One service object can therefore work on several outputs, each with its own
    // state.
    ErrorCode WriteOutputFile(OutputFile& file, std::string_view data) const override {
        return Os::WriteOutputFile(file, data);
    }
    OutputFailure CommitOutputFile(OutputFile& file) const override { return Os::CommitOutputFile(file); }
    void DiscardOutputFile(OutputFile& file) const override { Os::DiscardOutputFile(file); }
};

class RealEnvironmentService final : public EnvironmentService {
public:
    std::vector<std::string> EnvironmentEntries() const override { return Os::EnvironmentEntries(); }
    // A variable set to nothing and one not set both come back as an empty string; a caller that
    // must tell them apart has to look through EnvironmentEntries.
    std::string EnvironmentVariable(const std::string& name) const override {
        return Os::EnvironmentVariable(name);
    }
    bool ExpandEnvironmentStrings(std::string_view text, std::string& result) const override {
        return Os::ExpandEnvironmentStrings(text, result);
    }
};

class RealConsoleService final : public ConsoleService {
public:
    // The view is handed on with its length, so a NUL among the bytes does not cut the text short
    // at this step.
    ErrorCode WriteStandardOutput(std::string_view bytes) const override {
        return Os::WriteStandardOutput(bytes);
    }
    ErrorCode WriteStandardError(std::string_view bytes) const override {
        return Os::WriteStandardError(bytes);
    }
};

} // namespace

// The object is built once, on the first call, even when several threads arrive together. It lasts
// until the process exits, so a reference kept in a Services stays valid for the whole run.
const FileService& RealFiles() {
    static const RealFileService files;
    return files;
}

const EnvironmentService& RealEnvironment() {
    static const RealEnvironmentService environment;
    return environment;
}

const ConsoleService& RealConsole() {
    static const RealConsoleService console;
    return console;
}

Services RealServices() {
    return Services{RealFiles(), RealEnvironment(), RealConsole()};
}

} // namespace Os
