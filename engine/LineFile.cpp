#include "engine/LineFile.h"

#include "engine/OutputStream.h"
#include "util/Exceptions.h"
#include "util/TextRoutines.h"

std::string FileMessage(const char* action, const std::string& fileName, Os::ErrorCode code) {
    return std::string(action) + " \"" + Os::AbsoluteName(fileName) + "\". " + TrimmedErrorText(code);
}

std::string ReadFileContent(const std::string& fileName) {
    std::string content;
    if (const Os::ErrorCode code = Os::ReadWholeFile(fileName, content); code != 0)
        throw EFOpenError(FileMessage("Cannot open file", fileName, code));
    return content;
}

std::vector<std::string> ReadLineFile(const std::string& fileName) {
    std::vector<std::string> lines;
    ForEachLine(ReadFileContent(fileName), [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void WriteLineFile(const std::vector<std::string>& lines, const std::string& fileName) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    TOutputStream output(fileName);
    output.Write(text);
    output.Commit();
}
