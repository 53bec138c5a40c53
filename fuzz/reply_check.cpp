// The reply checker with any request and any reply bytes.
//
// Input: the request (the first byte says how many of the next bytes it
// takes, at most 8), then the reply.
#include "check.h"

#include "protocol/crc16.h"
#include "protocol/reply_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte must exist before it is read as the request length.
    if (size == 0)
        return 0;
    // The remainder is 0 to 8, and the minimum keeps the request within the bytes that are left:
    // with size 4 and a first byte of 8, the request takes 3 bytes and the reply is empty.
    const std::size_t requestLength = std::min<std::size_t>(data[0] % 9, size - 1);
    const std::span<const std::uint8_t> request(data + 1, requestLength);
    const std::span<const std::uint8_t> reply(data + 1 + requestLength, size - 1 - requestLength);

    const modbus::ReplyVerdict verdict = modbus::CheckReply(request, reply);
    Check(!modbus::VerdictText(verdict).empty(), "every verdict has a text");
    Check(modbus::ExpectedReplyLength(request) >= 5, "no reply is shorter than an exception reply");
    // An exception reply counts as taken too, so it must pass the same CRC and length checks as a
    // good one.
    if (verdict.ok() || verdict.fault == modbus::ReplyFault::Exception) {
        const std::uint16_t sum = modbus::Crc16Register(reply.first(reply.size() - 2));
        // The low-order CRC byte comes first on the line.
        Check(reply[reply.size() - 2] == (sum & 0xFF) && reply[reply.size() - 1] == (sum >> 8),
              "a reply taken ends in its CRC");
        Check(modbus::MayBeWholeReply(request, reply), "a reply taken is whole");
    }
    const std::optional<std::size_t> streamLength = modbus::StreamReplyLength(request, reply);
    Check(!streamLength || (*streamLength >= 5 && *streamLength <= reply.size()),
          "a reply on a stream ends within what came, no shorter than an exception reply");
    // An empty streamLength compares unequal to any size, so finding no reply fails here as well.
    if (modbus::EndsAtItsLength(reply))
        Check(streamLength == reply.size(), "a reply a serial line takes at its length ends there on a stream too");
    // The size test comes first because it guards the reads of request[1].
    if (verdict.ok() && request.size() == 8 && (request[1] == 3 || request[1] == 4 || request[1] == 6))
        Check(streamLength == reply.size(), "a good read or write reply on a stream ends where it ends");
    // Bytes 4 and 5 hold the register count, high byte first: 0x00 0x0A asks for 10.
    if (verdict.ok() && request.size() == 8 && (request[1] == 3 || request[1] == 4))
        Check(modbus::ReplyRegisters(reply).size() == std::size_t(request[4] << 8 | request[5]),
              "a good read reply holds the registers asked for");
    return 0;
}
