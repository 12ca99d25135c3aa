// Memory hints on Windows: none are given, memory is provided as it is first written.
#include "os/Platform.h"

namespace Os {

void PrefaultMemory(void*, std::size_t) {}

} // namespace Os
