#include "luxctl/checked_reply.h"

#include "luxctl/failure.h"

#include "protocol/hex_text.h"
#include "protocol/reply_check.h"

Outcome Ask(Line& line, std::span<const std::uint8_t> request, std::chrono::milliseconds timeout)
{
    return Outcome{line.exchange(request, Line::Clock::now() + timeout)};
}

Failure OutcomeFailure(std::span<const std::uint8_t> request, const Outcome& outcome, std::chrono::milliseconds timeout)
{
    const std::vector<std::uint8_t>& bytes = outcome.reply.bytes;
    const int station = request.empty() ? 0 : request[0];
    if (outcome.timedOut()) {
        if (bytes.empty())
            return {kTimeout, QStringLiteral("no reply from station %1 within %2 ms; check the station, the baud rate "
                                             "and the wiring.")
                                  .arg(station)
                                  .arg(timeout.count())};
        return {kTimeout, QStringLiteral("the reply from station %1 was cut short (%2 bytes within %3 ms:%4); check "
                                         "the wiring.")
                              .arg(station)
                              .arg(bytes.size())
                              .arg(timeout.count())
                              .arg(QString::fromStdString(modbus::ReplyText(bytes)))};
    }
    const modbus::ReplyVerdict verdict = modbus::CheckReply(request, bytes);
    if (verdict.fault == modbus::ReplyFault::Exception)
        return {kBadReply, QStringLiteral("station %1 answered with %2.")
                               .arg(station)
                               .arg(QString::fromStdString(modbus::VerdictText(verdict)))};
    return {kBadReply, QStringLiteral("the reply to station %1 is bad (%2:%3); check for noise or a second sensor at "
                                      "that address.")
                           .arg(station)
                           .arg(QString::fromStdString(modbus::VerdictText(verdict)),
                                QString::fromStdString(modbus::ReplyText(bytes)))};
}

std::vector<std::uint8_t> CheckedReply(Line& line, std::span<const std::uint8_t> request,
                                       std::chrono::milliseconds timeout)
{
    const Outcome outcome = Ask(line, request, timeout);
    if (outcome.timedOut() || !modbus::CheckReply(request, outcome.reply.bytes).ok())
        throw OutcomeFailure(request, outcome, timeout);
    return outcome.reply.bytes;
}
