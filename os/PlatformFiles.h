// The file calls of the platform (os/posix: FilesPosix.cpp and OutputFilePosix.cpp; os/win32:
// FilesWin32.cpp and OutputFileWin32.cpp), over which FileService.cpp builds the one file service:
// each is the FileService call of its name (os/Services.h). Private to os/: nothing above includes it.
#pragma once

#include "os/Services.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Os {

bool IsExistingFile(const std::string& name);
std::string AbsoluteName(const std::string& name);
bool IsStandardOutput(const std::string& name);
[[nodiscard]] ErrorCode ReadFileInPieces(const std::string& name,
                                         const std::function<bool(std::string_view)>& onPiece);
[[nodiscard]] ErrorCode ReadStandardInputInPieces(const std::function<bool(std::string_view)>& onPiece);

[[nodiscard]] ErrorCode CreateOutputFile(const std::string& name, const std::string& source,
                                         OutputFile& file);
[[nodiscard]] ErrorCode CreateStandardOutputFile(const std::string& source, OutputFile& file);
[[nodiscard]] ErrorCode WriteOutputFile(OutputFile& file, std::string_view data);
[[nodiscard]] OutputFailure CommitOutputFile(OutputFile& file);
[[nodiscard]] OutputFailure CommitOutputFiles(const std::vector<OutputFile*>& files, std::size_t& placed,
                                              std::size_t& failedAt);
void DiscardOutputFile(OutputFile& file);
void SetOutputFileAside(OutputFile& file);

bool IsExistingFolder(const std::string& name);
[[nodiscard]] ErrorCode ListFolderFiles(const std::string& folder, std::vector<std::string>& files,
                                        std::string& failedAt);
std::string NameInFolder(const std::string& folder, const std::string& relative);
[[nodiscard]] ErrorCode MakeFoldersFor(const std::string& name, std::vector<std::string>& made);
void RemoveFolder(const std::string& name);
bool IsInsideFolder(const std::string& name, const std::string& folder);
std::string OutputFileKey(const std::string& name);
std::string FileNameFault(const std::string& relative);
void ReserveOpenFiles(bool reserve);
void WithStopsHeld(const std::function<void()>& work);

} // namespace Os
