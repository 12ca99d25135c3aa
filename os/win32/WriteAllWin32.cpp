#include "os/win32/WriteAllWin32.h"

namespace {
// Larger texts go in pieces of this size.
constexpr DWORD LargestTransfer = 0x40000000u;
} // namespace

Os::ErrorCode WriteAll(HANDLE handle, std::string_view data) {
    while (!data.empty()) {
        const DWORD wanted =
            data.size() > LargestTransfer ? LargestTransfer : static_cast<DWORD>(data.size());
        DWORD written = 0;
        if (!WriteFile(handle, data.data(), wanted, &written, nullptr)) {
            const DWORD code = GetLastError();
            return code != 0 ? code : ERROR_WRITE_FAULT; // a failure must never read as success
        }
        if (written == 0)
            return ERROR_WRITE_FAULT;
        data.remove_prefix(written);
    }
    return 0;
}
