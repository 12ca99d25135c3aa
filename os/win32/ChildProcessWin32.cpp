// The process service on Windows: the whole expanded line handed to CreateProcessA, which finds the
// program.
#include "os/Services.h"

#include <windows.h>

namespace {
HANDLE AsHandle(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}
} // namespace

namespace Os {

namespace {

class RealProcessService final : public ProcessService {
public:
    ErrorCode StartChildProcess(const std::string& commandLine, ChildProcess& child) const override {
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
        child.process = reinterpret_cast<std::intptr_t>(information.hProcess);
        child.thread = reinterpret_cast<std::intptr_t>(information.hThread);
        return 0;
    }

    ErrorCode WaitForChildProcess(const ChildProcess& child, ProcessEnd& end) const override {
        DWORD code = 0;
        if (WaitForSingleObject(AsHandle(child.process), INFINITE) == WAIT_FAILED ||
            !GetExitCodeProcess(AsHandle(child.process), &code)) {
            const DWORD error = GetLastError();
            return error != 0 ? error : ERROR_GEN_FAILURE; // a failure must never read as an exit code
        }
        end = ProcessEnd{code, 0};
        return 0;
    }

    void CloseChildProcess(ChildProcess& child) const override {
        if (child.thread != 0)
            CloseHandle(AsHandle(child.thread));
        if (child.process != 0)
            CloseHandle(AsHandle(child.process));
        child = ChildProcess{};
    }
};

} // namespace

const ProcessService& RealProcesses() {
    static const RealProcessService processes;
    return processes;
}

} // namespace Os
