// The time of day: the host's own, or a scripted one that starts at a given time and moves
// on one hundredth at every reading.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace host {

class Clock {
public:
    // hundredthsOfDay from 0 to 8,639,999. Each reading is given readingsPerHundredth times
    // before the clock moves on, as a PC's clock that ticks 18.2 times a second answers
    // several readings alike.
    void startScripted(uint32_t hundredthsOfDay, unsigned readingsPerHundredth = 1);
    platform::ClockReading read();
    // The reading read() would give now, without moving a scripted clock on.
    platform::ClockReading peek() const;

    static bool parse(const char* text, uint32_t& hundredthsOfDay);

private:
    bool scripted_ = false;
    uint32_t next_ = 0;
    unsigned readingsPerHundredth_ = 1;
    unsigned readingsOfNext_ = 0;
    int64_t lastRealHundredth_ = -1;
};

}  // namespace host
