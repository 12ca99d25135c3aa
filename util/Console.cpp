#include "util/Console.h"

#include "os/OsServices.h"
#include "util/RunFlags.h"

#include <string>

namespace {
std::string WithLineBreak(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text);
    line.append("\r\n");
    return line;
}
} // namespace

void WriteLine(std::string_view text) {
    Os::WriteStandardOutput(WithLineBreak(text));
}

void WriteProgressLine(std::string_view text) {
    if (!QuietMode)
        WriteLine(text);
}

void WriteErrorStreamLine(std::string_view text) {
    Os::WriteStandardError(WithLineBreak(text));
}
