#include "os/win32/OutputWayWin32.h"

#include <windows.h>

OutputChoice ChooseOutputWay(const TargetFacts& target) {
    if (target.error == ERROR_FILE_NOT_FOUND)
        return {0, OutputWay::New};
    if (target.error != 0)
        return {target.error, OutputWay::Direct};
    if (!target.isDisk)
        return {0, OutputWay::Direct};
    // A folder, and a read-only file, are never replaced, also where the file system would let the
    // owner do it (Wine running as root).
    if (target.isFolder || target.isReadOnly)
        return {ERROR_ACCESS_DENIED, OutputWay::Direct};
    // A file with other names keeps them only when it is written in place.
    if (target.links > 1)
        return {0, target.isSource ? OutputWay::InPlaceLater : OutputWay::InPlace};
    return {0, OutputWay::Replace};
}
