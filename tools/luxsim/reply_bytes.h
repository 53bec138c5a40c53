#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace luxsim {

using Bytes = std::vector<std::uint8_t>;

// Modbus exception codes the sensor answers with.
inline constexpr std::uint8_t kIllegalFunction = 1;
inline constexpr std::uint8_t kIllegalDataAddress = 2;
inline constexpr std::uint8_t kIllegalDataValue = 3;

// `body` followed by its CRC-16, low-order byte first.
Bytes WithCrc(Bytes body);

// Whether a frame ends in the CRC-16 of the bytes before it.
bool HasValidCrc(std::span<const std::uint8_t> frame);

// The standard exception reply: address, function with its top bit set, code, CRC.
Bytes ExceptionReply(std::uint8_t address, std::uint8_t function, std::uint8_t code);

// Two upper-case hex digits per byte, one blank between them: "01 03 02".
std::string HexText(std::span<const std::uint8_t> bytes);

} // namespace luxsim
