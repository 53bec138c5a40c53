#pragma once

#include "protocol/display_text.h"

#include <cstdint>
#include <optional>
#include <span>

// What the window takes out of the reply to a parameter read and to an
// address request, as the line carried it (no check of any kind). The
// measurement reply is read by display::MeasurementRegisters.
namespace modbus {

// The value of a parameter read: the word at bytes 3 and 4, a missing byte 0.
inline std::uint16_t ParameterInReply(std::span<const std::uint8_t> reply) { return display::ReplyWord(reply, 3); }

// The bus address in byte 3 of a reply to an address request; none without one.
inline std::optional<std::uint8_t> AddressInReply(std::span<const std::uint8_t> reply)
{
    if (reply.size() <= 3)
        return std::nullopt;
    return reply[3];
}

} // namespace modbus
