/*
 * Gathers the process's four service objects into one set of references.
 */
#include "os/Services.h"

namespace Os {

Services RealServices() {
    return Services{RealFiles(), RealEnvironment(), RealConsole(), RealProcesses()};
}

} // namespace Os
