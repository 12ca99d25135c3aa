// fillvar_launch.exe: starts one exact command line the way a Windows parent does, for the program tests
// under Wine. Wine rebuilds the command line of a program it starts from Linux, and a Linux parent sees
// only 8 bits of an exit code; this launcher avoids both. Everything comes in through the environment:
//   FILLVAR_LAUNCH_LINE     the command line, handed to CreateProcessA unchanged
//   FILLVAR_LAUNCH_PROGRAM  optional application name, so argument 0 can be anything
//   FILLVAR_LAUNCH_EXIT     file that receives the child's exit code, whole, in decimal
//   FILLVAR_LAUNCH_KEEP     optional: the only variables the child gets, one name a line (Wine adds its own)
//   FILLVAR_LAUNCH_MESSAGE  instead of starting anything: write the system's text for this error code
// Started with the argument --show-environment it writes its own environment instead, one entry a line,
// so the tests can see which variables Windows adds to every process.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <set>
#include <string>
#include <vector>
#include <windows.h>

namespace {

std::string Variable(const char* name, bool& isSet) {
    const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
    isSet = size > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    std::string value(size, '\0');
    const DWORD length = GetEnvironmentVariableA(name, value.data(), size);
    value.resize(length);
    return value;
}

std::string Variable(const char* name) {
    bool isSet = false;
    return Variable(name, isSet);
}

int Fail(const char* what) {
    std::fprintf(stderr, "fillvar_launch: %s failed, error %lu\n", what, GetLastError());
    return 125;
}

// The child's environment block: the launcher's own variables without FILLVAR_LAUNCH_*, cut down to
// the names in FILLVAR_LAUNCH_KEEP when that is set.
std::string ChildEnvironment() {
    bool restricted = false;
    const std::string keepList = Variable("FILLVAR_LAUNCH_KEEP", restricted);
    std::set<std::string> keep;
    for (std::size_t at = 0; restricted && at <= keepList.size();) {
        std::size_t end = keepList.find('\n', at);
        if (end == std::string::npos)
            end = keepList.size();
        keep.insert(keepList.substr(at, end - at));
        at = end + 1;
    }
    std::string block;
    char* own = GetEnvironmentStringsA();
    for (const char* entry = own; *entry != '\0'; entry += std::strlen(entry) + 1) {
        const std::string text(entry);
        const std::string name = text.substr(0, text.find('=', 1));
        if (name.rfind("FILLVAR_LAUNCH_", 0) == 0 || (restricted && keep.count(name) == 0))
            continue;
        block += text;
        block += '\0';
    }
    FreeEnvironmentStringsA(own);
    block += '\0';
    return block;
}

} // namespace

int main() {
    _setmode(_fileno(stdout), _O_BINARY); // texts go out byte for byte
    if (std::strstr(GetCommandLineA(), " --show-environment") != nullptr) {
        char* own = GetEnvironmentStringsA();
        for (const char* entry = own; *entry != '\0'; entry += std::strlen(entry) + 1)
            std::printf("%s\n", entry);
        FreeEnvironmentStringsA(own);
        return 0;
    }
    bool wantsMessage = false;
    const std::string message = Variable("FILLVAR_LAUNCH_MESSAGE", wantsMessage);
    if (wantsMessage) {
        char text[512] = {};
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(std::strtoul(message.c_str(), nullptr, 10)), 0, text, sizeof text,
                       nullptr);
        std::fwrite(text, 1, std::strlen(text), stdout);
        return 0;
    }

    std::string line = Variable("FILLVAR_LAUNCH_LINE");
    const std::string program = Variable("FILLVAR_LAUNCH_PROGRAM");
    const std::string exitFile = Variable("FILLVAR_LAUNCH_EXIT");
    std::string environment = ChildEnvironment();

    // The child writes straight into the launcher's own standard handles.
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE* targets[] = {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError};
    for (int i = 0; i < 3; ++i) {
        *targets[i] = GetStdHandle(streams[i]);
        SetHandleInformation(*targets[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    PROCESS_INFORMATION information{};
    if (!CreateProcessA(program.empty() ? nullptr : program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                        environment.data(), nullptr, &startup, &information))
        return Fail("CreateProcessA");
    WaitForSingleObject(information.hProcess, INFINITE);
    DWORD exitCode = 0;
    if (!GetExitCodeProcess(information.hProcess, &exitCode))
        return Fail("GetExitCodeProcess");
    CloseHandle(information.hThread);
    CloseHandle(information.hProcess);

    if (!exitFile.empty()) {
        std::FILE* file = std::fopen(exitFile.c_str(), "w");
        if (file == nullptr)
            return Fail("writing the exit code");
        std::fprintf(file, "%lu\n", exitCode);
        std::fclose(file);
    }
    return static_cast<int>(exitCode & 0xFF);
}
