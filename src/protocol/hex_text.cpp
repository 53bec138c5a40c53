/*
 * Renders bytes as hex text for the operator.
 */
#include "protocol/hex_text.h"

namespace modbus {

std::string FormatHex(std::uint8_t bb)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The high four bits pick the first digit: 0x3F gives 3 and 15, so "3F".
    return {kDigits[bb >> 4], kDigits[bb & 0x0F]};
}

std::string CommandText(std::span<const std::uint8_t> frame)
{
    std::string text;
    // Each byte takes three characters, two digits and a blank.
    text.reserve(frame.size() * 3);
    for (std::uint8_t byte : frame)
        text += FormatHex(byte) + ' ';
    return text;
}

std::string ReplyText(std::span<const std::uint8_t> reply)
{
    std::string text;
    text.reserve(reply.size() * 3);
    for (std::uint8_t byte : reply)
        text += ' ' + FormatHex(byte);
    return text;
}

} // namespace modbus
