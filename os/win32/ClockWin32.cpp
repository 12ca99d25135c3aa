// The local clock on Windows: GetLocalTime, to the millisecond.
#include "os/Services.h"

#include <windows.h>

namespace Os {

namespace {

class RealClockService final : public ClockService {
public:
    LocalTime LocalTimeNow() const override;
};

LocalTime RealClockService::LocalTimeNow() const {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    LocalTime time;
    time.year = now.wYear;
    time.month = now.wMonth;
    time.day = now.wDay;
    time.hour = now.wHour;
    time.minute = now.wMinute;
    time.second = now.wSecond;
    time.millisecond = now.wMilliseconds;
    return time;
}

} // namespace

const ClockService& RealClock() {
    static const RealClockService clock;
    return clock;
}

} // namespace Os
