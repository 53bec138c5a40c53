#pragma once

#include <array>
#include <cstdint>

// The sensor's five request kinds, each an 8-byte Modbus-RTU frame built from
// numbers: address, function code, two 16-bit fields high byte first, then the
// CRC low byte first.
namespace modbus {

using Frame = std::array<std::uint8_t, 8>;

// The number of checksum-covered bytes of a frame, minus one (the j of Crc16).
inline constexpr int kLastPayloadIndex = 5;

inline constexpr std::uint8_t kReadHoldingRegisters = 3;
inline constexpr std::uint8_t kReadInputRegisters = 4;
inline constexpr std::uint8_t kWriteSingleRegister = 6;

// The calibration parameters are written to registers 0x0A01 to 0x0A05 (row
// 0 to 4); the bus address to 0x0B00.
inline constexpr std::uint16_t kParameterWriteRegister = 0x0A01;
inline constexpr std::uint16_t kAddressRegister = 0x0B00;

// The address read is the sensor's own request, at a station no sensor uses.
inline constexpr std::uint8_t kAddressReadStation = 250;
inline constexpr std::uint8_t kAddressReadFunction = 0x25;

// Replies a write and an address request wait for: their first six bytes.
inline constexpr int kWriteReplyLength = 6;
inline constexpr int kAddressReplyLength = 6;

// Length of a read reply that carries `registers` registers: address, function,
// byte count, two bytes per register, two CRC bytes.
constexpr int ReadReplyLength(int registers) { return 2 * registers + 5; }

// Bytes 6 and 7 of a frame filled from the CRC of bytes 0 to 5.
Frame Completed(Frame frame);

// `count` registers from `start` with a read function: the measurement query
// and the parameter read.
Frame ReadRequest(std::uint8_t station, std::uint8_t function, std::uint16_t start, std::uint16_t count);

// `value` into parameter row 0 to 4.
Frame ParameterWriteRequest(std::uint8_t station, int row, std::uint16_t value);

// FA 25 02 00 00 01 99 FE: any sensor on the line answers with its address.
Frame AddressReadRequest();

// The highest address the window lets a sensor be given (the lowest is 1).
inline constexpr int kHighestNewAddress = 35;

// The sensor at `station` told to answer at `newStation` from now on.
Frame AddressChangeRequest(std::uint8_t station, std::uint8_t newStation);

} // namespace modbus
