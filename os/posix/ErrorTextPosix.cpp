// The system's messages for error codes on POSIX: strerror's text.
#include "os/Platform.h"

#include <cstring>

namespace Os {

std::string ErrorText(ErrorCode code) {
    return std::strerror(static_cast<int>(code));
}

std::string ErrorTextLine(ErrorCode code) {
    return ErrorText(code) + "\r\n";
}

} // namespace Os
