/*
 * Gives the time of day as hours, minutes, seconds and hundredths, from a scripted count or from
 * the system clock. A scripted clock keeps one count of hundredths since midnight, which read()
 * moves on and peek() leaves alone. On the real clock read() remembers the hundredth it last gave
 * and sleeps when asked again within it, while peek() answers at once. parse() turns a written
 * time into the count that startScripted() takes.
 */
#include "platform/host/services/clock.h"

#include <cstdio>
#include <ctime>

#include "platform/host/services/clock_wait.h"

namespace host {

namespace {

constexpr uint32_t hundredthsPerDay = 8640000;

platform::ClockReading readingOf(uint32_t hundredthsOfDay) {
    platform::ClockReading reading;
    reading.hundredths = static_cast<uint16_t>(hundredthsOfDay % 100);
    reading.seconds = static_cast<uint16_t>(hundredthsOfDay / 100 % 60);
    reading.minutes = static_cast<uint16_t>(hundredthsOfDay / 6000 % 60);
    // No modulus is needed: the count stays below 8,640,000, so hours end at 23. 4529678 splits
    // into 12:34:56.78.
    reading.hours = static_cast<uint16_t>(hundredthsOfDay / 360000);
    return reading;
}

int64_t realHundredths(timespec& now) {
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 100 + now.tv_nsec / 10000000;
}

platform::ClockReading localReading(const timespec& now) {
    tm local;
    const time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    platform::ClockReading reading;
    reading.hours = static_cast<uint16_t>(local.tm_hour);
    reading.minutes = static_cast<uint16_t>(local.tm_min);
    // tm_sec can be 60 in a leap second; the reading stops at 59.
    reading.seconds = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    reading.hundredths = static_cast<uint16_t>(now.tv_nsec / 10000000);
    return reading;
}

}  // namespace

void Clock::startScripted(uint32_t hundredthsOfDay, unsigned readingsPerHundredth) {
    scripted_ = true;
    next_ = hundredthsOfDay % hundredthsPerDay;
    readingsPerHundredth_ = readingsPerHundredth;
    readingsOfNext_ = 0;
}

platform::ClockReading Clock::peek() const {
    if (scripted_) return readingOf(next_);
    timespec now;
    realHundredths(now);
    return localReading(now);
}

platform::ClockReading Clock::read() {
    if (scripted_) {
        const platform::ClockReading reading = readingOf(next_);
        // With 3 readings per hundredth the third still gives the old time, then moves the count;
        // 0 acts like 1. After 23:59:59.99 comes midnight.
        if (++readingsOfNext_ >= readingsPerHundredth_) {
            next_ = (next_ + 1) % hundredthsPerDay;
            readingsOfNext_ = 0;
        }
        return reading;
    }
    // A caller polling the clock sleeps until the next hundredth instead of spinning.
    timespec now;
    int64_t hundredth = realHundredths(now);
    if (hundredth == lastRealHundredth_) {
        // At 123,456,789 ns the remainder is 3,456,789, so the wait is 6,543,211 ns, up to the
        // next boundary.
        waitNanoseconds(10000000 - now.tv_nsec % 10000000);
        hundredth = realHundredths(now);
    }
    lastRealHundredth_ = hundredth;
    return localReading(now);
}

bool Clock::parse(const char* text, uint32_t& hundredthsOfDay) {
    // Exactly HH:MM:SS.hh.
    static const char shape[] = "00:00:00.00";
    // The loop takes in the closing NUL, so longer text fails, and shorter text fails at its own
    // NUL before anything past it is read.
    for (size_t i = 0; i < sizeof shape; ++i) {
        const bool digitWanted = shape[i] == '0';
        if (digitWanted ? !(text[i] >= '0' && text[i] <= '9') : text[i] != shape[i]) return false;
    }
    unsigned hours = 0, minutes = 0, seconds = 0, hundredths = 0;
    if (std::sscanf(text, "%2u:%2u:%2u.%2u", &hours, &minutes, &seconds, &hundredths) != 4) return false;
    if (hours > 23 || minutes > 59 || seconds > 59 || hundredths > 99) return false;
    hundredthsOfDay = ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths;
    return true;
}

}  // namespace host
