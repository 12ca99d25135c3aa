// The console service on POSIX: whole writes to descriptors 1 and 2, never through the C streams.
#include "os/Services.h"
#include "os/posix/WriteAllPosix.h"

#include <unistd.h>

namespace Os {

namespace {

class RealConsoleService final : public ConsoleService {
public:
    ErrorCode WriteStandardOutput(std::string_view bytes) const override {
        return WriteAll(STDOUT_FILENO, bytes);
    }
    ErrorCode WriteStandardError(std::string_view bytes) const override {
        return WriteAll(STDERR_FILENO, bytes);
    }
};

} // namespace

const ConsoleService& RealConsole() {
    static const RealConsoleService console;
    return console;
}

} // namespace Os
