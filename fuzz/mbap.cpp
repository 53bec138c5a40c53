// Modbus TCP framing with any bytes: the MBAP header, and the search for the
// reply to one transaction among what a connection delivered.
//
// Input: the transaction id (two bytes), then the bytes received.
#include "check.h"

#include "protocol/crc16.h"
#include "protocol/mbap.h"
#include "protocol/mbap_reply.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // High byte first, as in the MBAP header: 0x12 0x34 asks for transaction 0x1234.
    const std::uint16_t transaction = std::uint16_t(data[0] << 8 | data[1]);
    const std::span<const std::uint8_t> received(data + 2, size - 2);

    if (const auto header = modbus::ParseMbapHeader(received)) {
        Check(received[2] == 0 && received[3] == 0, "a header taken names protocol 0");
        // The length field counts the unit id and the PDU but not the six bytes up to its own end,
        // hence 2 as the least and 6 + 1 + the longest PDU as the most.
        Check(header->length >= 2 && modbus::MbapFrameLength(*header) <= 6 + 1 + modbus::kMaxPduLength,
              "a header taken announces a unit id, a function and no more than the longest PDU");
    }

    using State = modbus::MbapReplyScan::State;
    const modbus::MbapReplyScan scan = modbus::FindMbapReply(received, transaction);
    Check(scan.begin <= received.size(), "the reply begins within what was received");
    // subspan is undefined for a start past the end, so the check above has to come first.
    const std::span<const std::uint8_t> rest = received.subspan(scan.begin);
    if (scan.state == State::NotMbap)
        Check(rest.size() >= modbus::kMbapHeaderLength && !modbus::ParseMbapHeader(rest),
              "what cannot be framed starts with a whole header that is not Modbus TCP");
    // Only a whole reply has a frame to convert; the checks below rely on it.
    if (scan.state != State::Whole)
        return 0;

    Check(scan.begin < scan.end && scan.end <= received.size(), "a whole reply lies within what was received");
    const std::span<const std::uint8_t> frame = received.subspan(scan.begin, scan.end - scan.begin);
    const auto header = modbus::ParseMbapHeader(frame);
    Check(header && header->transaction == transaction && modbus::MbapFrameLength(*header) == frame.size(),
          "the reply is one whole frame of the transaction asked for");
    const std::vector<std::uint8_t> rtu = modbus::RtuFromMbap(frame);
    // RTU drops the six leading bytes and adds a two-byte CRC. A reply with two registers has
    // length 7 (unit, function, byte count, four data bytes), so 13 bytes over TCP become 9.
    Check(rtu.size() == header->length + 2u && rtu[0] == header->unit, "the RTU frame holds the unit id and the PDU");
    const std::uint16_t sum = modbus::Crc16Register(std::span(rtu).first(rtu.size() - 2));
    // The CRC goes low byte first: a sum of 0x1234 ends the frame as 0x34 0x12.
    Check(rtu[rtu.size() - 2] == (sum & 0xFF) && rtu.back() == (sum >> 8), "the RTU frame ends in its CRC");
    // RTU carries no transaction id, so it is passed in again; it was checked above to equal the
    // frame's own, so the two must match byte for byte.
    const std::vector<std::uint8_t> again = modbus::MbapFromRtu(rtu, transaction);
    Check(std::ranges::equal(again, frame), "the RTU frame goes back to the same Modbus TCP frame");
    return 0;
}
