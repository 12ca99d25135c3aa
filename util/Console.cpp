#include "util/Console.h"

#include "os/OsServices.h"
#include "util/RunFlags.h"

namespace {
std::string ShownLine(std::string_view text, const TSecretMask& secrets) {
    std::string line = secrets.Apply(text);
    line.append("\r\n");
    return line;
}
} // namespace

void TConsole::WriteLine(std::string_view text) {
    if (Holding)
        Held.emplace_back(text);
    else
        Os::WriteStandardOutput(ShownLine(text, SecretValues));
}

void TConsole::WriteProgressLine(std::string_view text) {
    if (!QuietMode)
        WriteLine(text);
}

void TConsole::WriteErrorStreamLine(std::string_view text) {
    ReleaseLines();
    Os::WriteStandardError(ShownLine(text, SecretValues));
}

void TConsole::ReleaseLines() {
    Holding = false;
    std::vector<std::string> lines;
    lines.swap(Held);
    for (const std::string& line : lines)
        Os::WriteStandardOutput(ShownLine(line, SecretValues));
}
