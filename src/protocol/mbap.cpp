/*
 * Converts between RTU and Modbus TCP frames by trading the CRC for a header and back, with
 * station and PDU bytes unchanged.
 */
#include "protocol/mbap.h"

#include "protocol/crc16.h"

#include <algorithm>

namespace modbus {

namespace {

std::uint16_t Word(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint16_t(bytes[at] << 8 | bytes[at + 1]);
}

} // namespace

std::optional<MbapHeader> ParseMbapHeader(std::span<const std::uint8_t> bytes)
{
    // The size test must come first, because Word reads without a bounds check.
    if (bytes.size() < kMbapHeaderLength || Word(bytes, 2) != 0)
        return std::nullopt;
    const MbapHeader header{Word(bytes, 0), Word(bytes, 4), bytes[6]};
    if (header.length < 2 || header.length > 1 + kMaxPduLength)
        return std::nullopt;
    return header;
}

std::vector<std::uint8_t> MbapFromRtu(std::span<const std::uint8_t> rtu, std::uint16_t transaction)
{
    // Leaves out the station and the two CRC bytes; with fewer than three bytes the subtraction
    // would wrap.
    const std::span<const std::uint8_t> pdu = rtu.subspan(1, rtu.size() - 3);
    const std::size_t length = 1 + pdu.size();
    // The vector starts as zeros, which leaves the protocol id in bytes 2 and 3 at 0.
    std::vector<std::uint8_t> frame(kMbapHeaderLength + pdu.size());
    frame[0] = std::uint8_t(transaction >> 8);
    frame[1] = std::uint8_t(transaction);
    frame[4] = std::uint8_t(length >> 8);
    frame[5] = std::uint8_t(length);
    frame[6] = rtu[0];
    std::copy(pdu.begin(), pdu.end(), frame.begin() + kMbapHeaderLength);
    return frame;
}

std::vector<std::uint8_t> RtuFromMbap(std::span<const std::uint8_t> frame)
{
    // Byte 6 is the unit id, so the copy already begins with the station.
    std::vector<std::uint8_t> rtu(frame.begin() + 6, frame.end());
    const std::uint16_t crc = Crc16Register(rtu);
    rtu.push_back(std::uint8_t(crc & 0xFF));
    rtu.push_back(std::uint8_t(crc >> 8));
    return rtu;
}

} // namespace modbus
