#include "luxctl/checked_reply.h"

#include "luxctl/failure.h"

Outcome Ask(Line& line, std::span<const std::uint8_t> request, Line::Clock::time_point deadline)
{
    Outcome outcome{line.exchange(request, deadline), {}};
    outcome.verdict = modbus::CheckReply(request, outcome.reply.bytes);
    return outcome;
}

Outcome Ask(Line& line, std::span<const std::uint8_t> request, std::chrono::milliseconds timeout)
{
    return Ask(line, request, Line::Clock::now() + timeout);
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
        // Something answered, so it is a bad reply rather than silence.
        return {kBadReply, QStringLiteral("the reply from station %1 was cut short (%2 bytes within %3 ms:%4); check "
                                         "the wiring.")
                              .arg(station)
                              .arg(bytes.size())
                              .arg(timeout.count())
                              .arg(u' ' + HexText(bytes))};
    }
    const modbus::ReplyVerdict& verdict = outcome.verdict;
    if (verdict.fault == modbus::ReplyFault::Exception)
        return {kBadReply, QStringLiteral("station %1 answered with %2.")
                               .arg(station)
                               .arg(QString::fromStdString(modbus::VerdictText(verdict)))};
    return {kBadReply, QStringLiteral("the reply to station %1 is bad (%2:%3); check for noise or a second sensor at "
                                      "that address.")
                           .arg(station)
                           .arg(QString::fromStdString(modbus::VerdictText(verdict)),
                                u' ' + HexText(bytes))};
}

Failure LateBytesFailure(std::span<const std::uint8_t> request, std::span<const std::uint8_t> late)
{
    return {kBadReply, QStringLiteral("the reply from station %1 was followed by %2 more byte%3 (%4); check for noise "
                                      "or a second sensor at that address.")
                           .arg(request.empty() ? 0 : request[0])
                           .arg(late.size())
                           .arg(late.size() == 1 ? "" : "s", HexText(late))};
}

std::vector<std::uint8_t> CheckedReply(Line& line, std::span<const std::uint8_t> request,
                                       std::chrono::milliseconds timeout)
{
    const Outcome outcome = Ask(line, request, timeout);
    if (!outcome.good())
        throw OutcomeFailure(request, outcome, timeout);
    if (const std::vector<std::uint8_t> late = line.takeLateBytes(); !late.empty())
        throw LateBytesFailure(request, late);
    return outcome.reply.bytes;
}
