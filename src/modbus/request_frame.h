#pragma once

#include <array>
#include <cstdint>

namespace modbus {

// One request on the line: bytes 0 to 5 are filled by the request, 6 and 7
// carry the CRC. Every request starts from eight zero bytes.
using Frame = std::array<std::uint8_t, 8>;

// The number of checksum-covered bytes of a frame, minus one (the j of Crc16).
inline constexpr int kLastPayloadIndex = 5;

// The function code of a write of one register.
inline constexpr std::uint8_t kWriteSingleRegister = 6;

// Length of a read reply that carries `registers` registers: address, function,
// byte count, two bytes per register, two CRC bytes.
constexpr int ReadReplyLength(int registers) { return 2 * registers + 5; }

} // namespace modbus
