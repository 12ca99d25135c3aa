// The child that the -C tests start: shows exactly what it received. An "exit=<n>" argument is not
// shown, so a test can check Fillvar's own lines without racing the child's output.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    unsigned long exitCode = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "exit=", 5) == 0)
            exitCode = std::strtoul(argv[i] + 5, nullptr, 10);
        else
            std::printf("[%s]\n", argv[i]);
    }
    std::fflush(stdout);
    return static_cast<int>(exitCode);
}
