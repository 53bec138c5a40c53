#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The checks a careful master makes of a reply before it believes it: the
// window takes whatever the line carried, luxctl takes only what passes here.
namespace modbus {

enum class ReplyFault {
    None,
    TooShort,      // fewer bytes than any reply of the kind has
    BadCrc,
    WrongStation,
    WrongFunction,
    BadByteCount,  // a read reply whose byte count is not two per register asked for
    WrongLength,   // more or fewer bytes than the reply of the kind has
    NotAnEcho,     // a write answered with other register or value bytes
    Exception,     // a well-formed exception reply
};

struct ReplyVerdict {
    ReplyFault fault = ReplyFault::None;
    std::uint8_t exceptionCode = 0; // with ReplyFault::Exception
    bool ok() const { return fault == ReplyFault::None; }
};

// Whether the reply to `request` is right, judged by the request's kind:
// - a read (functions 3 and 4): station, function, byte count 2 x n, length 2 x n + 5;
// - a write (function 6): the standard echo of the request;
// - the address read: any reply from station 250 with function 0x25, at least
//   6 bytes long (the sensor's own reply, byte 3 its address);
// - the address change: the echo from the old station, or a write reply from
//   the new one (sensors differ);
// - any other function: station and function only.
// Every reply must end in a good CRC; an exception reply (function | 0x80, an
// exception code, 5 bytes) is recognised for every kind.
ReplyVerdict CheckReply(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply);

// "illegal data address" for exception code 2; "unknown exception" for a
// code Modbus does not define.
std::string ExceptionName(std::uint8_t code);

// A few words for the verdict: "bad CRC", "exception 2 (illegal data address)".
std::string VerdictText(const ReplyVerdict& verdict);

// The register values of a read reply that passed CheckReply.
std::vector<std::uint16_t> ReplyRegisters(std::span<const std::uint8_t> reply);
// Register k alone (k below the reply's count), with no vector to make.
inline std::uint16_t ReplyRegister(std::span<const std::uint8_t> reply, std::size_t k)
{
    return std::uint16_t(reply[3 + 2 * k] << 8 | reply[4 + 2 * k]);
}

// Framing: a reply ends at a silence of 3.5 characters (10 bits each) at the
// line's baud. The bytes of a reply often arrive in bursts with longer gaps
// (a USB adapter's latency timer), so a silence ends the reply only once it
// can be whole: as long as a good reply of the request's kind, or a whole
// exception reply. A reply that is not whole by the timeout is a timeout.
std::chrono::nanoseconds FrameSilence(int baud);

// The length of a good reply to request (the least, for the address read;
// for an unknown function, the length of an exception reply).
int ExpectedReplyLength(std::span<const std::uint8_t> request);

// Whether a silence after `received` ends the reply to request.
bool MayBeWholeReply(std::span<const std::uint8_t> request, std::span<const std::uint8_t> received);

// Framing on a stream (RTU frames over TCP), which has no silence between
// frames: a reply is complete once the length its function gives has arrived,
// whatever its CRC (the checks judge it): 5 bytes for an exception reply, 5
// and the byte count for a reply that carries one (the reads), 8 for the
// writes' echoes. A reply of no fixed length (the address read's, at least 6
// bytes; an unknown function's, at least 5) is complete at the first length
// from its least at which the CRC holds. The reply's length at the start of
// `received`, once it is complete; bytes beyond it belong to no reply.
std::optional<std::size_t> StreamReplyLength(std::span<const std::uint8_t> request,
                                             std::span<const std::uint8_t> received);

// Whether `received` is a reply that a serial line can take without waiting
// for the silence after it: exactly the length its function gives (as for
// StreamReplyLength), and its CRC good. Anything else (a bad CRC, bytes
// beyond the length, a reply of no fixed length such as the address read's)
// is framed by the silence, so that every byte of it is seen.
bool EndsAtItsLength(std::span<const std::uint8_t> received);

} // namespace modbus
