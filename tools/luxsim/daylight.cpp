/*
 * Computes the light at a given time from a sine-shaped sun, slow cloud noise and fast jitter. Lux
 * keeps no state between calls: both noises are hashed from seed, stream and slot number, so times
 * can be asked in any order and repeat exactly.
 */
#include "luxsim/daylight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace luxsim {

namespace {

constexpr std::uint64_t kCloudStream = 1;
constexpr std::uint64_t kJitterStream = 2;
constexpr Nanos kCloudDrift = std::chrono::seconds(20); // time for one cloud to pass
constexpr Nanos kJitterSlot = std::chrono::milliseconds(10);
constexpr double kMorning = 1.0 / 12.0; // the part of a day gone at the start: sun at 30 degrees
constexpr double kJitter = 0.01;

// splitmix64: a well-mixed 64-bit value from any 64-bit input.
std::uint64_t Mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15u;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    return x ^ (x >> 31);
}

} // namespace

double Daylight::Lux(Nanos sinceStart) const
{
    const double days = std::chrono::duration<double>(sinceStart) / kDayLength;
    const double sunHeight = std::sin(2.0 * std::numbers::pi * (days + kMorning));
    // Clamped before the power, because a negative height raised to 1.3 would be NaN; at night
    // only kNightLux remains. At the start the height is 0.5, giving about 20,300 lux before
    // clouds.
    const double sunlight = kPeakLux * std::pow(std::max(0.0, sunHeight), 1.3);

    const double cloudsPassed = sinceStart / std::chrono::duration<double>(kCloudDrift);
    const double clouds = 0.75 + 0.25 * SmoothNoise(kCloudStream, cloudsPassed);
    const auto jitterSlot = static_cast<std::uint64_t>(sinceStart / kJitterSlot);
    const double jitter = 1.0 + kJitter * Noise(kJitterStream, jitterSlot);
    return (kNightLux + sunlight * clouds) * jitter;
}

double Daylight::Noise(std::uint64_t stream, std::uint64_t slot) const
{
    // The shift leaves the low 8 bits to the stream number, so streams below 256 never mix with
    // another seed's.
    const std::uint64_t hash = Mix(Mix((std::uint64_t{seed_} << 8) ^ stream) ^ slot);
    // The top 53 bits fit a double exactly; divided by 2^52 they span 0 to just under 2, then -1
    // to just under 1.
    return static_cast<double>(hash >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

double Daylight::SmoothNoise(std::uint64_t stream, double position) const
{
    const double slot = std::floor(position);
    const double t = position - slot;
    // Flat at both ends, so the glide has no kink where slots meet: t = 0.25 eases to about 0.16,
    // t = 0.5 to 0.5.
    const double ease = t * t * (3.0 - 2.0 * t);
    const auto first = static_cast<std::uint64_t>(slot);
    return std::lerp(Noise(stream, first), Noise(stream, first + 1), ease);
}

} // namespace luxsim
