// The process service on Windows: the whole expanded line handed to CreateProcessA, which finds the
// program.
#include "os/Services.h"
#include "os/win32/UniqueHandle.h"

#include <windows.h>

#include <memory>
#include <utility>

namespace Os {

namespace {

// A child started here: its process and thread handles, closed when it is let go of.
class Win32Child final : public ChildProcess {
public:
    Win32Child(UniqueHandle process, UniqueHandle thread)
        : process(std::move(process)), thread(std::move(thread)) {}

    ErrorCode Wait(ProcessEnd& end) override {
        DWORD code = 0;
        if (WaitForSingleObject(process.Get(), INFINITE) == WAIT_FAILED ||
            !GetExitCodeProcess(process.Get(), &code)) {
            const DWORD error = GetLastError();
            return error != 0 ? error : ERROR_GEN_FAILURE; // a failure must never read as an exit code
        }
        end = ProcessEnd{code, 0};
        return 0;
    }

private:
    UniqueHandle process;
    UniqueHandle thread;
};

class RealProcessService final : public ProcessService {
public:
    ErrorCode StartChildProcess(const std::string& commandLine,
                                std::unique_ptr<ChildProcess>& child) const override {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION information{};
        // CreateProcessA may write into the command line, so it gets a copy of its own.
        std::string line = commandLine;
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                            nullptr, &startup, &information)) {
            const DWORD code = GetLastError();
            return code != 0 ? code : ERROR_GEN_FAILURE; // a failure must never read as a start
        }
        // Owned from here, so not even a failed allocation leaves them open.
        UniqueHandle process(information.hProcess);
        UniqueHandle thread(information.hThread);
        child = std::make_unique<Win32Child>(std::move(process), std::move(thread));
        return 0;
    }
};

} // namespace

const ProcessService& RealProcesses() {
    static const RealProcessService processes;
    return processes;
}

} // namespace Os
