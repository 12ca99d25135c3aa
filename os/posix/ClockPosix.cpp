// The local clock on POSIX: the real-time clock in the local time zone, milliseconds from nanoseconds.
#include "os/Services.h"

#include <ctime>

namespace Os {

namespace {

class RealClockService final : public ClockService {
public:
    LocalTime LocalTimeNow() const override;
};

LocalTime RealClockService::LocalTimeNow() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    LocalTime time;
    time.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    time.month = static_cast<std::uint16_t>(local.tm_mon + 1);
    time.day = static_cast<std::uint16_t>(local.tm_mday);
    time.hour = static_cast<std::uint16_t>(local.tm_hour);
    time.minute = static_cast<std::uint16_t>(local.tm_min);
    // A leap second reads as the last second of its minute.
    time.second = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    time.millisecond = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
    return time;
}

} // namespace

const ClockService& RealClock() {
    static const RealClockService clock;
    return clock;
}

} // namespace Os
