// The operating-system services the core reaches only through these interfaces, handed down from main,
// so that a test can stand in for files, the environment and the console streams. The real ones call
// the platform functions of os/OsServices.h.
#pragma once

#include "os/OsServices.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Os {

// Files as the core reads and writes them; each call does what the OsServices.h function of its name
// does. An OutputFile is written, committed and discarded only by the service that created it.
class FileService {
public:
    virtual ~FileService() = default;
    virtual bool IsExistingFile(const std::string& name) const = 0;
    virtual bool IsRegularFile(const std::string& name) const = 0;
    virtual std::string AbsoluteName(const std::string& name) const = 0;
    virtual ErrorCode ReadFileInPieces(const std::string& name,
                                       const std::function<bool(std::string_view)>& onPiece) const = 0;
    virtual ErrorCode
    ReadStandardInputInPieces(const std::function<bool(std::string_view)>& onPiece) const = 0;
    virtual ErrorCode CreateOutputFile(const std::string& name, const std::string& source,
                                       OutputFile& file) const = 0;
    virtual ErrorCode CreateStandardOutputFile(const std::string& source, OutputFile& file) const = 0;
    virtual ErrorCode WriteOutputFile(OutputFile& file, std::string_view data) const = 0;
    virtual OutputFailure CommitOutputFile(OutputFile& file) const = 0;
    virtual void DiscardOutputFile(OutputFile& file) const = 0;
};

// The process environment, as the OsServices.h functions of the same names read it.
class EnvironmentService {
public:
    virtual ~EnvironmentService() = default;
    virtual std::vector<std::string> EnvironmentEntries() const = 0;
    virtual std::string EnvironmentVariable(const std::string& name) const = 0;
    virtual bool ExpandEnvironmentStrings(std::string_view text, std::string& result) const = 0;
};

// Standard output and standard error. Each call gives 0, or the error code of a write that failed.
class ConsoleService {
public:
    virtual ~ConsoleService() = default;
    virtual ErrorCode WriteStandardOutput(std::string_view bytes) const = 0;
    virtual ErrorCode WriteStandardError(std::string_view bytes) const = 0;
};

// The services of one run, as main hands them down.
struct Services {
    const FileService& files;
    const EnvironmentService& environment;
    const ConsoleService& console;
};

// The services of the running process: the platform's own.
const FileService& RealFiles();
const EnvironmentService& RealEnvironment();
const ConsoleService& RealConsole();
Services RealServices();

} // namespace Os
