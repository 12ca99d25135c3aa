#include "util/Console.h"

#include "os/OsServices.h"
#include "util/RunFlags.h"

#include <string>

namespace {
std::string ShownLine(std::string_view text, const TSecretMask& secrets) {
    std::string line = secrets.Apply(text);
    line.append("\r\n");
    return line;
}
} // namespace

void WriteLine(std::string_view text, const TSecretMask& secrets) {
    Os::WriteStandardOutput(ShownLine(text, secrets));
}

void WriteProgressLine(std::string_view text, const TSecretMask& secrets) {
    if (!QuietMode)
        WriteLine(text, secrets);
}

void WriteErrorStreamLine(std::string_view text, const TSecretMask& secrets) {
    Os::WriteStandardError(ShownLine(text, secrets));
}
