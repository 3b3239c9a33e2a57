// Pseudo-random numbers, uniform below a bound (no modulo bias).
#pragma once

#include <cstdint>
#include <random>

#include "platform/platform.h"

namespace host {

class Random {
public:
    void seed(const platform::ClockReading& reading) {
        // Hundredths since midnight, so equal readings start equal sequences; 00:01:00.00 seeds
        // with 6000.
        generator_.seed(((reading.hours * 60u + reading.minutes) * 60u + reading.seconds) * 100u + reading.hundredths);
    }
    uint16_t below(uint16_t bound) {
        // With a bound of 0, bound - 1u would wrap to 4,294,967,295.
        if (bound <= 1) return 0;
        std::uniform_int_distribution<uint32_t> distribution(0, bound - 1u);
        return static_cast<uint16_t>(distribution(generator_));
    }

private:
    std::mt19937 generator_;
};

}  // namespace host
