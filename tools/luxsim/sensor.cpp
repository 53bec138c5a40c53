/*
 * Answers one RTU frame as a single sensor would. Handle checks the CRC and the station, Execute
 * picks the function and checks the length, and ReadRegisters or WriteRegister does the work and
 * builds a complete reply with its CRC. Writes change the parameters and the address, so they
 * affect the frames handled after them.
 */
#include "luxsim/sensor.h"

#include "protocol/requests.h"

#include <algorithm>
#include <cmath>

namespace luxsim {

namespace {

using modbus::kReadHoldingRegisters;
using modbus::kReadInputRegisters;
using modbus::kWriteSingleRegister;
constexpr std::size_t kRequestLength = 8; // every request of functions 3, 4 and 6
constexpr std::uint16_t kMostReadRegisters = 125;

std::uint16_t Word(std::span<const std::uint8_t> frame, std::size_t at)
{
    // Registers travel high byte first, unlike the CRC: 0x0A then 0x01 gives 0x0A01.
    return static_cast<std::uint16_t>(frame[at] << 8 | frame[at + 1]);
}

void AppendWord(Bytes& bytes, std::uint16_t word)
{
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
}

} // namespace

SensorAnswer Sensor::Handle(std::span<const std::uint8_t> frame, Nanos sinceStart)
{
    // The shortest frame worth a look is address, function and two CRC bytes; after this check
    // frame[1] can be read.
    if (frame.size() < 4 || !HasValidCrc(frame))
        return {};
    const std::uint8_t station = frame[0];
    // Tested before the station comparison, because this request is answered whatever the sensor's
    // own address is.
    if (station == modbus::kAddressReadStation && frame[1] == modbus::kAddressReadFunction)
        return {true, AddressReply()};
    // The reply Execute builds is dropped, so a broadcast read or a refused broadcast write stays
    // silent too, yet counts as accepted.
    if (station == kBroadcastAddress) {
        Execute(frame, sinceStart);
        return {true, {}};
    }
    if (station != address_)
        return {};
    return {true, Execute(frame, sinceStart)};
}

std::uint16_t Sensor::Illuminance(Nanos sinceStart) const
{
    // Parameter 1 at 10000 leaves the value unchanged; at 12000, 200 lux becomes 240.
    const double scaled = daylight_.Lux(sinceStart) * parameters_[0] / 10000.0;
    // The cap is itself a 16-bit register, so the clamped value fits the cast.
    return static_cast<std::uint16_t>(std::clamp(std::round(scaled), 0.0, static_cast<double>(parameters_[4])));
}

Bytes Sensor::Execute(std::span<const std::uint8_t> frame, Nanos sinceStart)
{
    const std::uint8_t function = frame[1];
    // The function is judged before the length: an unknown function gets code 1 at any length, a
    // known one of the wrong length code 3.
    if (function != kReadHoldingRegisters && function != kReadInputRegisters && function != kWriteSingleRegister)
        return ExceptionReply(address_, function, kIllegalFunction);
    if (frame.size() != kRequestLength)
        return ExceptionReply(address_, function, kIllegalDataValue);
    if (function == kWriteSingleRegister)
        return WriteRegister(frame, Word(frame, 2), Word(frame, 4));
    return ReadRegisters(function, Word(frame, 2), Word(frame, 4), sinceStart);
}

Bytes Sensor::ReadRegisters(std::uint8_t function, std::uint16_t start, std::uint16_t count,
                            Nanos sinceStart) const
{
    if (count == 0 || count > kMostReadRegisters)
        return ExceptionReply(address_, function, kIllegalDataValue);
    // The sum is computed as int and cannot wrap at 65536. With six registers, start 4 and count 2
    // passes (6), start 5 and count 2 does not (7).
    if (start + count > kRegisterCount)
        return ExceptionReply(address_, function, kIllegalDataAddress);

    Bytes reply{address_, function, static_cast<std::uint8_t>(2 * count)};
    // Register 0 is computed at the time of the request; register 1 is parameters_[0], hence the
    // shift by one.
    for (int reg = start; reg < start + count; ++reg)
        AppendWord(reply, reg == 0 ? Illuminance(sinceStart) : parameters_[static_cast<std::size_t>(reg - 1)]);
    return WithCrc(std::move(reply));
}

Bytes Sensor::WriteRegister(std::span<const std::uint8_t> frame, std::uint16_t reg, std::uint16_t value)
{
    if (reg >= modbus::kParameterWriteRegister && reg < modbus::kParameterWriteRegister + kParameterCount) {
        // The parameter takes any 16-bit value, and the next reading already uses it.
        parameters_[reg - modbus::kParameterWriteRegister] = value;
        return Bytes(frame.begin(), frame.end()); // the standard reply: an echo
    }
    if (reg != modbus::kAddressRegister)
        return ExceptionReply(address_, kWriteSingleRegister, kIllegalDataAddress);
    // Checked on the full 16-bit value, before it is narrowed to the one-byte address.
    if (value < 1 || value > modbus::kHighestNewAddress)
        return ExceptionReply(address_, kWriteSingleRegister, kIllegalDataValue);

    // This sensor answers from its new address, with the new address also in
    // byte 3 where a plain echo would carry the register's low byte 0.
    address_ = static_cast<std::uint8_t>(value);
    return WithCrc({address_, kWriteSingleRegister, modbus::kAddressRegister >> 8, address_, 0x00, address_});
}

Bytes Sensor::AddressReply() const
{
    // The address read request with the address in byte 3.
    const modbus::Frame request = modbus::AddressReadRequest();
    // Only the bytes before the CRC are copied, since WithCrc appends a new one that covers the
    // changed byte.
    Bytes reply(request.begin(), request.begin() + modbus::kAddressReplyLength);
    reply[3] = address_;
    return WithCrc(reply);
}

} // namespace luxsim
