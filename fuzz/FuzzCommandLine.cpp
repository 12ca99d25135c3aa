// The command-line splitter over any text: counting, fetching and splitting agree, with and without
// double-byte characters.
#include "os/CommandLine.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
bool TestLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0x9F;
}

void Check(const std::string& text, LeadBytePredicate isLeadByte) {
    const std::vector<std::string> all = SplitCommandLine(text.c_str(), isLeadByte);
    const int count = ArgumentCount(text.c_str(), isLeadByte);
    if (count != (all.empty() ? 0 : static_cast<int>(all.size()) - 1))
        std::abort();
    for (int i = 1; i <= count; ++i)
        if (ArgumentText(text.c_str(), i, isLeadByte) != all[static_cast<std::size_t>(i)])
            std::abort();
    if (!ArgumentText(text.c_str(), count + 1, isLeadByte).empty())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size); // c_str() stops at the first NUL
    Check(text, nullptr);
    Check(text, TestLeadByte);
    return 0;
}
