#pragma once

#include <cstdint>
#include <span>

namespace modbus {

// CRC-16/MODBUS (reflected polynomial 0xA001, initial value 0xFFFF, no final XOR).
std::uint16_t Crc16Register(std::span<const std::uint8_t> bytes);

// The two checksum bytes in the order they go on the line. The names are the
// window's: HiByte holds the low-order byte of the CRC, which is sent first.
struct Checksum {
    std::uint8_t HiByte;
    std::uint8_t LoByte;
};

// CRC over bytes 0 to j of cmdstring; j must be a valid index.
Checksum Crc16(std::span<const std::uint8_t> cmdstring, int j);

} // namespace modbus
