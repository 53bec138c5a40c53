/*
 * Computes the CRC bit by bit, without a table, and splits it into the two bytes for the line.
 */
#include "protocol/crc16.h"

#include <cassert>

namespace modbus {

std::uint16_t Crc16Register(std::span<const std::uint8_t> bytes)
{
    std::uint16_t reg = 0xFFFF;
    for (std::uint8_t byte : bytes) {
        reg ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg & 1) ? static_cast<std::uint16_t>((reg >> 1) ^ 0xA001) : static_cast<std::uint16_t>(reg >> 1);
    }
    return reg;
}

Checksum Crc16(std::span<const std::uint8_t> cmdstring, int j)
{
    assert(j >= 0 && static_cast<std::size_t>(j) < cmdstring.size());
    // j is the last index covered, not a count: j = 5 takes six bytes.
    const std::uint16_t reg = Crc16Register(cmdstring.first(static_cast<std::size_t>(j) + 1));
    return {static_cast<std::uint8_t>(reg & 0xFF), static_cast<std::uint8_t>(reg >> 8)};
}

} // namespace modbus
