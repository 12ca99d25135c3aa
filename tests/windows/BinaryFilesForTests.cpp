// Files the unit tests open are binary, as on POSIX: GoogleTest reads captured output back with
// fopen(..., "r"), which on Windows would otherwise turn every CR LF into LF.
#include <fcntl.h>
#include <stdlib.h>

namespace {
const int BinaryFiles = (_fmode = _O_BINARY);
} // namespace
