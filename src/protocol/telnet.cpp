/*
 * Handles the Telnet layer of a connection to a serial port server: it escapes data, splits
 * received bytes into data and commands, negotiates options, and builds and reads com port
 * commands. Decoder::decode yields the commands that Negotiator::answer and comport::ServerAnswer
 * interpret. Decoder and Negotiator keep state between calls, so each connection needs its own
 * pair, fed in the order of arrival.
 */
#include "protocol/telnet.h"

namespace telnet {
namespace {

bool IsNegotiation(std::uint8_t code) { return code == kDo || code == kDont || code == kWill || code == kWont; }

// The options this end performs when asked, and those it lets the server perform.
bool WeOffer(std::uint8_t option)
{
    return option == kComPortOption || option == kBinary || option == kSuppressGoAhead;
}
bool WeAccept(std::uint8_t option) { return option == kBinary || option == kSuppressGoAhead; }

std::vector<std::uint8_t> Said(std::uint8_t code, std::uint8_t option) { return {kIac, code, option}; }

std::vector<std::uint8_t> ComPortCommand(std::uint8_t command, std::span<const std::uint8_t> value)
{
    std::vector<std::uint8_t> bytes{kIac, kSb, kComPortOption, command};
    // Only the value is escaped; the IAC bytes that frame the command must stay single to be seen
    // as commands. A baud of 65280 (0x0000FF00) therefore sends its FF twice.
    const std::vector<std::uint8_t> escaped = Escaped(value);
    bytes.insert(bytes.end(), escaped.begin(), escaped.end());
    bytes.insert(bytes.end(), {kIac, kSe});
    return bytes;
}

std::vector<std::uint8_t> ComPortByte(std::uint8_t command, std::uint8_t value)
{
    return ComPortCommand(command, std::span<const std::uint8_t>(&value, 1));
}

} // namespace

// Doubles each IAC so that the receiver does not take it for the start of a command: 1, 255, 2
// becomes 1, 255, 255, 2.
std::vector<std::uint8_t> Escaped(std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> escaped;
    escaped.reserve(data.size());
    for (const std::uint8_t b : data) {
        escaped.push_back(b);
        if (b == kIac)
            escaped.push_back(kIac);
    }
    return escaped;
}

// Runs one state machine step per byte. The state and the half-read command outlive the call, so a
// command split over two reads is completed by the second; the result holds just what this call
// finished.
Decoded Decoder::decode(std::span<const std::uint8_t> bytes)
{
    Decoded decoded;
    for (const std::uint8_t b : bytes) {
        switch (state_) {
        case State::Data:
            if (b == kIac)
                state_ = State::Command;
            else
                decoded.data.push_back(b);
            break;
        case State::SubnegotiationIac:
            // A doubled IAC within a subnegotiation stands for one parameter byte of 255.
            if (b == kIac) {
                pending_.parameters.push_back(b);
                state_ = State::Subnegotiation;
                break;
            }
            // Any byte but a second IAC ends the subnegotiation, and the parameters gathered so
            // far are reported even when no SE came.
            decoded.commands.push_back(std::move(pending_));
            // A moved-from command has unspecified contents, so it is reset before the next one is
            // gathered.
            pending_ = {};
            state_ = State::Data;
            if (b == kSe)
                break;
            // A subnegotiation cut short by another command: that command follows.
            [[fallthrough]];
        case State::Command:
            if (b == kIac) {
                decoded.data.push_back(b);
                state_ = State::Data;
            } else if (IsNegotiation(b) || b == kSb) {
                pending_.code = b;
                state_ = State::Option;
            } else {
                // A command without an option is complete after two bytes; its option is set to 0.
                decoded.commands.push_back(Command{b, 0, {}});
                state_ = State::Data;
            }
            break;
        case State::Option:
            pending_.option = b;
            // A subnegotiation still has parameters to come, whereas a negotiation is complete
            // with its option.
            if (pending_.code == kSb) {
                state_ = State::Subnegotiation;
            } else {
                decoded.commands.push_back(std::move(pending_));
                pending_ = {};
                state_ = State::Data;
            }
            break;
        case State::Subnegotiation:
            if (b == kIac)
                state_ = State::SubnegotiationIac;
            else
                pending_.parameters.push_back(b);
            break;
        }
    }
    return decoded;
}

std::vector<std::uint8_t> Negotiator::opening()
{
    // Recorded as asked so that answer() takes the server's agreement as the reply to these
    // requests and does not confirm it again.
    ours_[kComPortOption].asked = ours_[kBinary].asked = true;
    theirs_[kBinary].asked = theirs_[kSuppressGoAhead].asked = true;
    return {kIac, kWill, kComPortOption, kIac, kWill, kBinary, kIac, kDo, kBinary, kIac, kDo, kSuppressGoAhead};
}

// Replies to a request or refusal that changes something and stays silent on one that confirms the
// current state, since two ends confirming each other would never stop. An option outside the
// offered or accepted ones is refused each time it is requested.
std::vector<std::uint8_t> Negotiator::answer(const Command& negotiation)
{
    const std::uint8_t option = negotiation.option;
    Side& ours = ours_[option];
    Side& theirs = theirs_[option];
    std::vector<std::uint8_t> reply;
    switch (negotiation.code) {
    case kDo:
        if (!WeOffer(option))
            reply = Said(kWont, option);
        else if (!ours.enabled && !ours.asked)
            reply = Said(kWill, option);
        ours.enabled = WeOffer(option);
        // Cleared only after the test above has used it; a repeated DO is then silenced by enabled
        // instead.
        ours.asked = false;
        break;
    case kDont:
        // A DONT that refuses our own WILL finds the option not yet enabled, so it needs no reply.
        if (ours.enabled)
            reply = Said(kWont, option);
        ours = {};
        break;
    case kWill:
        if (!WeAccept(option))
            reply = Said(kDont, option);
        else if (!theirs.enabled && !theirs.asked)
            reply = Said(kDo, option);
        theirs.enabled = WeAccept(option);
        theirs.asked = false;
        break;
    case kWont:
        if (theirs.enabled)
            reply = Said(kDont, option);
        theirs = {};
        break;
    default: break;
    }
    return reply;
}

namespace comport {

std::vector<std::uint8_t> SetBaudrate(std::uint32_t baud)
{
    // High byte first: 9600 is 0x2580 and goes out as 00 00 25 80.
    const std::uint8_t value[] = {std::uint8_t(baud >> 24), std::uint8_t(baud >> 16), std::uint8_t(baud >> 8),
                                  std::uint8_t(baud)};
    return ComPortCommand(kSetBaudrate, value);
}

std::vector<std::uint8_t> SetDatasize(std::uint8_t bits) { return ComPortByte(kSetDatasize, bits); }

std::vector<std::uint8_t> SetParity(Parity parity) { return ComPortByte(kSetParity, std::uint8_t(parity)); }

std::vector<std::uint8_t> SetStopsize(StopBits stopBits) { return ComPortByte(kSetStopsize, std::uint8_t(stopBits)); }

std::optional<Answer> ServerAnswer(const Command& command)
{
    const std::vector<std::uint8_t>& p = command.parameters;
    if (command.code != kSb || command.option != kComPortOption || p.empty())
        return std::nullopt;
    // Calculated as int, so a code below the offset turns negative and is refused by the range
    // check instead of wrapping round.
    const int client = int(p[0]) - kServerOffset;
    if (client < kSetBaudrate || client > kSetStopsize)
        return std::nullopt;
    const std::size_t size = client == kSetBaudrate ? 4 : 1;
    // The size must match exactly: the command byte plus four bytes for a baud rate, or plus one
    // for the other settings.
    if (p.size() != 1 + size)
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t k = 1; k <= size; ++k)
        value = value << 8 | p[k];
    return Answer{std::uint8_t(client), value};
}

} // namespace comport

} // namespace telnet
