// Key comparison on Windows: the user's locale through CompareStringA, and its sort key as the index form.
#include "os/Platform.h"

#include <climits>
#include <windows.h>

namespace Os {

std::string FoldedKey(std::string_view key) {
    // The sort key compares equal exactly where CompareStringA does with the same flags.
    constexpr DWORD Flags = LCMAP_SORTKEY | NORM_IGNORECASE;
    if (!key.empty() && key.size() <= INT_MAX) {
        const int length = static_cast<int>(key.size());
        const int size = LCMapStringA(LOCALE_USER_DEFAULT, Flags, key.data(), length, nullptr, 0);
        if (size > 0) {
            std::string sortKey(static_cast<std::size_t>(size), '\0');
            const int written = LCMapStringA(LOCALE_USER_DEFAULT, Flags, key.data(), length,
                                             reinterpret_cast<LPSTR>(sortKey.data()), size);
            if (written > 0) {
                sortKey.resize(static_cast<std::size_t>(written));
                return sortKey;
            }
        }
    }
    // No sort key (an empty key, or a failed call): a form that only the very same bytes share. A sort
    // key never begins with a NUL byte, so the two kinds cannot meet.
    return std::string(1, '\0') + std::string(key);
}

} // namespace Os
