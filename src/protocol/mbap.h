#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Modbus TCP frames: the MBAP header (transaction id, protocol id 0, the
// length of what follows it, the unit id) and the PDU, with no CRC. The rest
// of the program speaks RTU frames (station, PDU, CRC), so a Modbus TCP peer
// turns each frame into the other form at its edge.
namespace modbus {

inline constexpr std::size_t kMbapHeaderLength = 7;

// The longest PDU Modbus allows (the 256-byte RTU frame less station and CRC).
inline constexpr std::size_t kMaxPduLength = 253;

struct MbapHeader {
    std::uint16_t transaction = 0;
    std::uint16_t length = 0; // the unit id and the PDU
    std::uint8_t unit = 0;
};

// The header at the start of `bytes`; nothing when fewer than 7 bytes are
// there, the protocol id is not 0, or the length leaves no room for a
// function code or is longer than any frame.
std::optional<MbapHeader> ParseMbapHeader(std::span<const std::uint8_t> bytes);

// The whole frame's length, header included, that the header announces.
constexpr std::size_t MbapFrameLength(const MbapHeader& header) { return 6 + header.length; }

// An RTU frame (at least station, function and CRC) as a Modbus TCP frame:
// the station becomes the unit id, the CRC is dropped.
std::vector<std::uint8_t> MbapFromRtu(std::span<const std::uint8_t> rtu, std::uint16_t transaction);

// A whole Modbus TCP frame as the RTU frame it stands for: the unit id as the
// station, the PDU, and a CRC made for them.
std::vector<std::uint8_t> RtuFromMbap(std::span<const std::uint8_t> frame);

} // namespace modbus
