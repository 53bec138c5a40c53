#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace modbus {

// Two upper-case hex digits, with a leading 0 below 16.
std::string FormatHex(std::uint8_t bb);

// A request as the operator sees it: each byte's hex text followed by one blank.
std::string CommandText(std::span<const std::uint8_t> frame);

// A reply as the operator sees it: one blank before each byte's hex text.
std::string ReplyText(std::span<const std::uint8_t> reply);

} // namespace modbus
