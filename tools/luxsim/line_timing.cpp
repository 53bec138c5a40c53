#include "luxsim/line_timing.h"

namespace luxsim {

namespace {

constexpr Nanos::rep kBitsPerCharacter = 10;
constexpr Nanos::rep kNanosPerSecond = 1'000'000'000;

} // namespace

LineTiming LineTiming::ForBaud(int baud)
{
    if (baud <= 0)
        return {Nanos{0}, kUnemulatedSilence};
    const Nanos::rep bitNanos = kNanosPerSecond * kBitsPerCharacter;
    // 3.5 characters, computed in one division so that no rounding of the
    // character time is multiplied.
    return {Nanos{bitNanos / baud}, Nanos{bitNanos * 7 / 2 / baud}};
}

Nanos ReplyArrival(Nanos frameComplete, Nanos deviceDelay, std::size_t replyLength,
                   const LineTiming& timing, Nanos latency)
{
    const Nanos crossed = frameComplete + deviceDelay + timing.WireTime(replyLength);
    if (latency <= Nanos{0})
        return crossed;
    const Nanos::rep ticks = (crossed.count() + latency.count() - 1) / latency.count();
    return latency * ticks;
}

} // namespace luxsim
