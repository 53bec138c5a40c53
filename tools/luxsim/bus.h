#pragma once

#include "luxsim/sensor.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace luxsim {

// What the sensors on the line made of one frame.
struct BusAnswer {
    bool accepted = false;     // some sensor took the frame
    Bytes reply;               // what the port hears; empty: silence
    std::size_t answering = 0; // how many sensors sent a reply
};

// Several sensors on one line, each with its own address and parameters,
// under the same sky. Every sensor hears every frame; when more than one
// answers, their replies collide on the line (see Collided).
class Bus {
public:
    Bus(std::span<const int> addresses, Daylight daylight);

    BusAnswer Handle(std::span<const std::uint8_t> frame, Nanos sinceStart);

private:
    std::vector<Sensor> sensors_;
};

// Replies sent at the same moment, as the port reads them: they overlap from
// their first byte; a byte on which all senders agree arrives intact, one on
// which they differ is a framing error, which a serial port reads as 00; past
// the end of a shorter reply the longer ones go on alone. A single reply
// arrives as it is. Sensors at different addresses answer the address read
// with different address bytes and CRCs, so what arrives is FA 25 02 00 00 01
// and a CRC with a byte 00: never the good one, 99 FE.
Bytes Collided(std::span<const Bytes> replies);

} // namespace luxsim
