#include "os/Services.h"

namespace Os {

Services RealServices() {
    return Services{RealFiles(),     RealEnvironment(), RealConsole(),
                    RealProcesses(), RealClock(),       RealLocale()};
}

} // namespace Os
