// The system's messages for error codes on Windows: FormatMessageA's text, its own line break included.
// A message with inserts ("%1 is not a valid Win32 application") keeps them as written instead of
// failing for want of arguments.
#include "os/Platform.h"

#include <windows.h>

namespace {

// The message read into a buffer of `size` characters; "" when it does not fit or the code has none.
std::string FormattedMessage(Os::ErrorCode code, char* buffer, DWORD size) {
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        code, 0, buffer, size, nullptr);
    return std::string(buffer, length);
}

} // namespace

namespace Os {

std::string ErrorText(ErrorCode code) {
    char text[256];
    return FormattedMessage(code, text, sizeof text);
}

std::string ErrorTextLine(ErrorCode code) {
    char text[512];
    return FormattedMessage(code, text, sizeof text);
}

} // namespace Os
