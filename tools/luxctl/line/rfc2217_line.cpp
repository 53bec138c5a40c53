/*
 * Sets up a device server's serial port over Telnet, then leaves the exchange of frames to the
 * RTU-over-TCP base. The constructor negotiates the COM-PORT option first, since the port settings
 * mean nothing until the server accepts it, then sends the format and the rate. Incoming bytes
 * pass through dataIn, which replies to Telnet commands, records the server's answers in answers_
 * and returns the plain data. The waits in awaitServer end when those records satisfy them.
 */
#include "luxctl/line/rfc2217_line.h"

#include "luxctl/failure.h"

#include <algorithm>

namespace {

using namespace telnet::comport;

// A COM-PORT command's code, after IAC SB COM-PORT-OPTION.
constexpr std::size_t kCodeAt = 3;

} // namespace

Rfc2217Line::Rfc2217Line(const LineAddress& address, const LineOptions& options)
    : RtuOverTcpLine(address, options), timeout_(options.timeout)
{
    connection().send(negotiator_.opening());
    // A refusal also ends the wait, so a server that declines is reported without sitting out the
    // timeout.
    if (!awaitServer([this] { return negotiator_.comPortAccepted() || comPortRefused_; }) || comPortRefused_)
        throw Failure{kPortFailure, QStringLiteral("the device server at %1 does not set its port by RFC 2217; use "
                                                   "tcp://%1 for a raw port, or turn RFC 2217 on there.")
                                        .arg(connection().peer())};
    setPort({SetDatasize(8), SetParity(Parity::None), SetStopsize(StopBits::One)});
    setBaud(options.baud);
}

void Rfc2217Line::setBaud(int baud)
{
    setPort({SetBaudrate(std::uint32_t(baud))});
    // Silence passes, but a different rate does not: asking for 19200 and being told 9600 throws.
    // The base's rate is then left as it was, so frame timing does not follow a rate the port
    // lacks.
    if (const std::optional<std::uint32_t> set = answers_[kSetBaudrate]; set && *set != std::uint32_t(baud))
        throw Failure{kPortFailure, QStringLiteral("the device server at %1 does not take %2 baud (its port is at %3); give "
                                                       "--baud a rate it takes.")
                                        .arg(connection().peer())
                                        .arg(baud)
                                        .arg(*set)};
    RtuOverTcpLine::setBaud(baud);
}

void Rfc2217Line::setPort(const std::vector<std::vector<std::uint8_t>>& commands)
{
    std::vector<std::uint8_t> bytes;
    for (const std::vector<std::uint8_t>& command : commands) {
        // Cleared before sending, or an answer to an earlier command would end the wait at once.
        answers_[command[kCodeAt]].reset();
        bytes.insert(bytes.end(), command.begin(), command.end());
    }
    connection().send(bytes);
    // A server that says nothing back is taken at its word all the same.
    awaitServer([&] {
        return std::all_of(commands.begin(), commands.end(),
                           [this](const std::vector<std::uint8_t>& command) { return answers_[command[kCodeAt]]; });
    });
}

bool Rfc2217Line::awaitServer(const std::function<bool()>& done)
{
    // One deadline for the whole wait, so a server that keeps sending other bytes cannot prolong
    // it.
    const Clock::time_point deadline = Clock::now() + timeout_;
    while (!done()) {
        std::vector<std::uint8_t> received;
        if (connection().receive(received, deadline) != TcpConnection::Received::Bytes)
            return false;
        // No request is out during negotiation, so data arriving now belongs to no reply.
        drop(dataIn(std::move(received)));
    }
    return true;
}

std::vector<std::uint8_t> Rfc2217Line::dataIn(std::vector<std::uint8_t> bytes)
{
    telnet::Decoded decoded = decoder_.decode(bytes);
    for (const telnet::Command& command : decoded.commands) {
        if (const std::vector<std::uint8_t> answer = negotiator_.answer(command); !answer.empty())
            connection().send(answer);
        if (command.code == telnet::kDont && command.option == telnet::kComPortOption)
            comPortRefused_ = true;
        // Answers are stored by command code, and a later one replaces an earlier.
        if (const std::optional<Answer> answer = ServerAnswer(command))
            answers_[answer->command] = answer->value;
    }
    return std::move(decoded.data);
}
