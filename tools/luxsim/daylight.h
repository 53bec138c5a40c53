#pragma once

#include "luxsim/line_timing.h"

#include <chrono>
#include <cstdint>

namespace luxsim {

// Illuminance under an open sky, compressed in time: the sun rises and sets
// once every kDayLength (starting mid-morning), drifting clouds dim it by up
// to half, and every reading carries about one percent of noise. A pure
// function of seed and time, so a seed replays the same day.
class Daylight {
public:
    static constexpr Nanos kDayLength = std::chrono::minutes(10);
    static constexpr double kPeakLux = 50000.0;
    static constexpr double kNightLux = 10.0;

    explicit Daylight(std::uint32_t seed) : seed_(seed) {}

    double Lux(Nanos sinceStart) const;

private:
    // A value from -1 to 1 fixed by seed, stream and slot.
    double Noise(std::uint64_t stream, std::uint64_t slot) const;
    // Noise that glides from one slot's value to the next.
    double SmoothNoise(std::uint64_t stream, double position) const;

    std::uint32_t seed_;
};

} // namespace luxsim
