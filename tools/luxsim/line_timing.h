#pragma once

#include <chrono>
#include <cstddef>

namespace luxsim {

// Times on the simulator's clock: nanoseconds from an arbitrary origin.
using Nanos = std::chrono::nanoseconds;

// How long bytes take on the emulated line, and how long the line must stay
// quiet before the bytes heard so far count as one frame.
struct LineTiming {
    Nanos charTime; // one character: start bit, 8 data bits, stop bit
    Nanos silence;  // the end-of-frame silence

    // 3.5 characters at `baud`. Baud 0 turns wire emulation off: bytes cross
    // at once and a short fixed silence still separates frames.
    static LineTiming ForBaud(int baud);

    Nanos WireTime(std::size_t characters) const
    {
        return charTime * static_cast<Nanos::rep>(characters);
    }
};

// The end-of-frame silence without wire emulation; the fixed value that Modbus
// devices use above 19200 baud.
inline constexpr Nanos kUnemulatedSilence = std::chrono::microseconds(1750);

// When a reply of `replyLength` bytes reaches the port: the device starts
// sending once the request's silence has run out (`frameComplete`) plus any
// delay of its own, the bytes cross the line, and a USB adapter with a latency
// timer hands them on at its next tick. Ticks fall on whole multiples of
// `latency` from time 0; latency 0 hands bytes on at once.
Nanos ReplyArrival(Nanos frameComplete, Nanos deviceDelay, std::size_t replyLength,
                   const LineTiming& timing, Nanos latency);

} // namespace luxsim
