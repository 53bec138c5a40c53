/*
 * Builds and checks the CRC-terminated frames the sensors exchange, and prints bytes as hex for
 * the logs.
 */
#include "luxsim/reply_bytes.h"

#include "protocol/crc16.h"
#include "protocol/hex_text.h"

namespace luxsim {

Bytes WithCrc(Bytes body)
{
    const std::uint16_t crc = modbus::Crc16Register(body);
    body.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    body.push_back(static_cast<std::uint8_t>(crc >> 8));
    return body;
}

bool HasValidCrc(std::span<const std::uint8_t> frame)
{
    // The CRC takes two bytes and must cover at least one more; this also keeps size() - 2 from
    // wrapping below zero.
    if (frame.size() < 3)
        return false;
    const std::uint16_t crc = modbus::Crc16Register(frame.first(frame.size() - 2));
    return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

Bytes ExceptionReply(std::uint8_t address, std::uint8_t function, std::uint8_t code)
{
    // Function 3, for example, comes back as 0x83.
    return WithCrc({address, static_cast<std::uint8_t>(function | 0x80), code});
}

std::string HexText(std::span<const std::uint8_t> bytes)
{
    const std::string text = modbus::ReplyText(bytes); // a blank before each byte
    return text.empty() ? text : text.substr(1);
}

} // namespace luxsim
