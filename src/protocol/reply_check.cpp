/*
 * Judges Modbus RTU replies against the request they answer, and decides when the bytes received
 * so far make a complete reply. KindOf sorts the request, and that kind drives both the checks in
 * CheckReply and the expected lengths. MayBeWholeReply, StreamReplyLength and EndsAtItsLength do
 * the framing, which comes before the verdict. Nothing here keeps state, so each call looks at the
 * received bytes from their start.
 */
#include "protocol/reply_check.h"

#include "protocol/crc16.h"
#include "protocol/requests.h"

#include <algorithm>
#include <array>
#include <utility>

namespace modbus {
namespace {

constexpr std::uint8_t kExceptionBit = 0x80;
// Station, function, exception code and two CRC bytes. A reply with a byte count has the same five
// bytes around its data, so LengthByFunction uses this as the base there too.
constexpr std::size_t kExceptionReplyLength = 5;
constexpr std::size_t kWriteEchoLength = 8;
constexpr std::size_t kRequestLength = 8;

constexpr std::array<std::pair<std::uint8_t, const char*>, 9> kExceptionNames{{
    {0x01, "illegal function"},
    {0x02, "illegal data address"},
    {0x03, "illegal data value"},
    {0x04, "slave device failure"},
    {0x05, "acknowledge"},
    {0x06, "slave device busy"},
    {0x08, "memory parity error"},
    {0x0A, "gateway path unavailable"},
    {0x0B, "gateway target failed to respond"},
}};

enum class Kind { Read, Write, AddressRead, AddressChange, Other };

Kind KindOf(std::span<const std::uint8_t> request)
{
    // Guarantees that a request of any kind but Other has all eight bytes, so code that has
    // checked the kind may read bytes 4 and 5.
    if (request.size() < kRequestLength)
        return Kind::Other;
    const unsigned reg = unsigned(request[2]) << 8 | request[3];
    if (request[0] == kAddressReadStation && request[1] == kAddressReadFunction)
        return Kind::AddressRead;
    // An address change is a register write too, but is kept apart because its reply may come from
    // the new station.
    if (request[1] == kWriteSingleRegister)
        return reg == kAddressRegister ? Kind::AddressChange : Kind::Write;
    if (request[1] == kReadHoldingRegisters || request[1] == kReadInputRegisters)
        return Kind::Read;
    return Kind::Other;
}

// Reads bytes 4 and 5 unchecked, so it is called only for Kind::Read.
int RegistersAsked(std::span<const std::uint8_t> request) { return request[4] << 8 | request[5]; }

bool CrcHolds(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 3)
        return false;
    // The sum covers all but the last two bytes, which carry it low byte first: a sum of 0x1234
    // must arrive as 34 12.
    const std::uint16_t sum = Crc16Register(bytes.first(bytes.size() - 2));
    return bytes[bytes.size() - 2] == (sum & 0xFF) && bytes[bytes.size() - 1] == (sum >> 8);
}

bool IsEcho(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply)
{
    // With both ends given, std::equal also compares the lengths, so a shorter reply is a mismatch
    // and is not read past its end.
    return std::equal(request.begin(), request.end(), reply.begin(), reply.end());
}

ReplyVerdict Fault(ReplyFault fault) { return {fault, 0}; }

// The length of a reply with this function code, from its first bytes; 0
// where the function gives none.
std::size_t LengthByFunction(std::span<const std::uint8_t> received)
{
    // Callers make sure that two bytes have arrived.
    const std::uint8_t function = received[1];
    if (function & kExceptionBit)
        return kExceptionReplyLength;
    switch (function) {
    case 0x01: // read coils
    case 0x02: // read discrete inputs
    case kReadHoldingRegisters:
    case kReadInputRegisters:
    case 0x0C: // get comm event log
    case 0x11: // report server id
    case 0x17: // read/write multiple registers
        // A byte count of 4 gives 9. Until the count itself has arrived the length is unknown,
        // hence 0.
        return received.size() > 2 ? kExceptionReplyLength + received[2] : 0;
    case 0x05: // write single coil
    case kWriteSingleRegister:
    case 0x0F: // write multiple coils
    case 0x10: // write multiple registers
        return kWriteEchoLength;
    default: return 0;
    }
}

} // namespace

ReplyVerdict CheckReply(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply)
{
    const Kind kind = KindOf(request);
    if (request.size() < 2)
        return Fault(ReplyFault::WrongFunction);
    if (reply.size() < kExceptionReplyLength)
        return Fault(ReplyFault::TooShort);
    // Comes before the station and function checks, so that a byte damaged on the line is reported
    // as a bad CRC and not as a reply from another station.
    if (!CrcHolds(reply))
        return Fault(ReplyFault::BadCrc);

    const std::uint8_t station = request[0];
    const std::uint8_t function = request[1];
    // Byte 5 of an address change is the low byte of the value written, which is the new address.
    const bool fromNewStation = kind == Kind::AddressChange && reply[0] == request[5];
    if (reply[0] != station && !fromNewStation)
        return Fault(ReplyFault::WrongStation);
    // Tested before the plain function comparison, which would report the exception 0x83 to a read
    // with function 3 as a wrong function.
    if (reply[1] == (function | kExceptionBit)) {
        if (reply.size() != kExceptionReplyLength)
            return Fault(ReplyFault::WrongLength);
        return {ReplyFault::Exception, reply[2]};
    }
    if (reply[1] != function)
        return Fault(ReplyFault::WrongFunction);

    switch (kind) {
    case Kind::Read: {
        const int registers = RegistersAsked(request);
        // The count is a single byte, so a request for 128 registers or more, needing 256, cannot
        // match.
        if (reply[2] != 2 * registers)
            return Fault(ReplyFault::BadByteCount);
        if (reply.size() != std::size_t(ReadReplyLength(registers)))
            return Fault(ReplyFault::WrongLength);
        break;
    }
    case Kind::AddressRead:
        if (reply.size() < std::size_t(kAddressReplyLength))
            return Fault(ReplyFault::TooShort);
        break;
    case Kind::AddressChange:
        if (reply.size() != kWriteEchoLength)
            return Fault(ReplyFault::WrongLength);
        // The echo comparison includes the station byte, so a reply from a different new address
        // could not pass it; such a reply is accepted on its length and function.
        if (!fromNewStation && !IsEcho(request, reply))
            return Fault(ReplyFault::NotAnEcho);
        break;
    case Kind::Write:
        if (reply.size() != kWriteEchoLength)
            return Fault(ReplyFault::WrongLength);
        if (!IsEcho(request, reply))
            return Fault(ReplyFault::NotAnEcho);
        break;
    case Kind::Other:
        break;
    }
    return {};
}

std::string ExceptionName(std::uint8_t code)
{
    for (const auto& [each, name] : kExceptionNames)
        if (each == code)
            return name;
    return "unknown exception";
}

std::string VerdictText(const ReplyVerdict& verdict)
{
    switch (verdict.fault) {
    case ReplyFault::None: return "good";
    case ReplyFault::TooShort: return "too short";
    case ReplyFault::BadCrc: return "bad CRC";
    case ReplyFault::WrongStation: return "from another station";
    case ReplyFault::WrongFunction: return "wrong function code";
    case ReplyFault::BadByteCount: return "wrong byte count";
    case ReplyFault::WrongLength: return "wrong length";
    case ReplyFault::NotAnEcho: return "not an echo of the request";
    case ReplyFault::Exception:
        return "exception " + std::to_string(verdict.exceptionCode) + " (" + ExceptionName(verdict.exceptionCode) + ")";
    }
    return {};
}

std::vector<std::uint16_t> ReplyRegisters(std::span<const std::uint8_t> reply)
{
    std::vector<std::uint16_t> registers;
    if (reply.size() < 5)
        return registers;
    // Limited by the bytes really present between header and CRC: a count of 10 in a 9-byte reply
    // gives min(10, 4) / 2 = 2 registers. An odd last byte is dropped.
    const std::size_t count = std::min<std::size_t>(reply[2], reply.size() - 5) / 2;
    for (std::size_t k = 0; k < count; ++k)
        registers.push_back(ReplyRegister(reply, k));
    return registers;
}

std::chrono::nanoseconds FrameSilence(int baud)
{
    constexpr long long kBitsInSilence = 35; // 3.5 characters of 10 bits
    // At 9600 baud this is 3,645,833 ns. The lower bound of 1 keeps a zero or negative baud from
    // reaching the division.
    return std::chrono::nanoseconds(kBitsInSilence * 1'000'000'000LL / std::max(baud, 1));
}

int ExpectedReplyLength(std::span<const std::uint8_t> request)
{
    switch (KindOf(request)) {
    case Kind::Read: return ReadReplyLength(RegistersAsked(request));
    case Kind::Write:
    case Kind::AddressChange: return int(kWriteEchoLength);
    case Kind::AddressRead: return kAddressReplyLength;
    case Kind::Other: break;
    }
    return int(kExceptionReplyLength);
}

bool MayBeWholeReply(std::span<const std::uint8_t> request, std::span<const std::uint8_t> received)
{
    // Length alone decides here, whatever the CRC, so a damaged reply is still framed and
    // CheckReply can name the fault.
    if (received.size() >= std::size_t(ExpectedReplyLength(request)))
        return true;
    // Five bytes may also be the first part of a longer reply, so an exception needs its function
    // code and CRC to match as well.
    return received.size() == kExceptionReplyLength && request.size() >= 2 &&
           received[1] == (request[1] | kExceptionBit) && CrcHolds(received);
}

std::optional<std::size_t> StreamReplyLength(std::span<const std::uint8_t> request,
                                             std::span<const std::uint8_t> received)
{
    if (received.size() < 2)
        return std::nullopt;
    // An exception reply to the address read has function 0xA5, so it is not counted here and gets
    // its fixed five bytes from LengthByFunction.
    const bool addressRead = KindOf(request) == Kind::AddressRead && received[1] == kAddressReadFunction;
    if (const std::size_t length = addressRead ? 0 : LengthByFunction(received); length > 0) {
        if (received.size() < length)
            return std::nullopt;
        return length;
    }
    const std::size_t least = addressRead ? std::size_t(kAddressReplyLength) : kExceptionReplyLength;
    // The shortest length with a good CRC wins, and the search starts over on each call as more
    // bytes arrive.
    for (std::size_t length = least; length <= received.size(); ++length)
        if (CrcHolds(received.first(length)))
            return length;
    return std::nullopt;
}

bool EndsAtItsLength(std::span<const std::uint8_t> received)
{
    // An unknown length is 0, which cannot equal a size of at least 2, so replies of no fixed
    // length give false.
    return received.size() >= 2 && LengthByFunction(received) == received.size() && CrcHolds(received);
}

} // namespace modbus
