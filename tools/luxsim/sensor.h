#pragma once

#include "luxsim/daylight.h"
#include "luxsim/reply_bytes.h"

#include <array>
#include <cstdint>
#include <span>

namespace luxsim {

// What the sensor made of one frame from the line.
struct SensorAnswer {
    bool accepted = false; // intact and meant for this sensor
    Bytes reply;           // empty: the sensor stays silent
};

// The illuminance sensor as a Modbus-RTU slave. Register 0 holds the
// illuminance in lux; registers 1 to 5 the five calibration parameters, which
// are written through registers 0x0A01 to 0x0A05. Register 0x0B00 takes a new
// bus address, and function 0x25 at station 250 asks any sensor its address
// (the frames of protocol/requests.h).
class Sensor {
public:
    static constexpr std::size_t kParameterCount = 5;
    static constexpr std::array<std::uint16_t, kParameterCount> kDefaultParameters{10000, 500, 700, 4000, 65535};
    static constexpr int kRegisterCount = 1 + static_cast<int>(kParameterCount);
    static constexpr std::uint8_t kBroadcastAddress = 0;

    Sensor(std::uint8_t address, Daylight daylight) : address_(address), daylight_(daylight) {}

    // Frames with a bad CRC or for another station are ignored, as on a shared
    // bus; a broadcast write is carried out without a reply.
    SensorAnswer Handle(std::span<const std::uint8_t> frame, Nanos sinceStart);

    std::uint8_t Address() const { return address_; }

    // The illuminance scaled by parameter 1 (in ten-thousandths) and capped
    // at the range in parameter 5.
    std::uint16_t Illuminance(Nanos sinceStart) const;

private:
    Bytes Execute(std::span<const std::uint8_t> frame, Nanos sinceStart);
    Bytes ReadRegisters(std::uint8_t function, std::uint16_t start, std::uint16_t count,
                        Nanos sinceStart) const;
    Bytes WriteRegister(std::span<const std::uint8_t> frame, std::uint16_t reg, std::uint16_t value);
    Bytes AddressReply() const;

    std::uint8_t address_;
    std::array<std::uint16_t, kParameterCount> parameters_ = kDefaultParameters;
    Daylight daylight_;
};

} // namespace luxsim
