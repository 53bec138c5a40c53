/*
 * Sends a request over a Line, judges the reply against it and words what went wrong. Ask returns
 * the reply with its verdict and leaves the decision to the caller, while CheckedReply builds on
 * it and throws unless the reply is good and nothing follows it. The wording lives in functions of
 * its own that need just the request and the result, so code that calls Ask directly can report
 * failures in the same words.
 */
#include "luxctl/checked_reply.h"

#include "luxctl/failure.h"

#include <array>
#include <utility>

namespace {

// What to do about each exception a sensor, or a gateway in front of it,
// answers with.
constexpr std::array<std::pair<std::uint8_t, const char*>, 9> kExceptionAdvice{{
    {0x01, "it does not know the function; check --function (3 or 4), or the second byte given to raw"},
    {0x02, "it has no such register; check --start and --count against the sensor's registers (0 the "
           "illuminance, 1 to 5 the parameters)"},
    {0x03, "it refused the value or the count; check the value against the row's range, or --count"},
    {0x04, "it could not carry the request out; try again, and power the sensor off and on if this repeats"},
    {0x05, "it took the request and is still at it; wait a moment and read the result back"},
    {0x06, "it is busy; try again in a moment"},
    {0x08, "its memory failed a check; power the sensor off and on, and replace it if this repeats"},
    {0x0A, "the gateway has no path to that unit; check --station against the gateway's settings"},
    {0x0B, "the gateway got no answer from behind it; check the station, baud rate and wiring on its serial side"},
}};

// Searches the table in order; a code without a row, such as 0x07, falls through to the general
// sentence. The table's size of 9 must match its rows, as a larger one would add entries with code
// 0 and a null text.
QString ExceptionAdvice(std::uint8_t code)
{
    for (const auto& [each, advice] : kExceptionAdvice)
        if (each == code)
            return QLatin1String(advice);
    return QStringLiteral("the code is none that Modbus names; check the request and the sensor's manual");
}

// The station a request is for, as the failures name it.
int StationOf(std::span<const std::uint8_t> request) { return request.empty() ? 0 : request[0]; }

} // namespace

// The exchange comes first, as the verdict is made from its bytes. A reply that timed out gets a
// verdict as well, over whatever arrived, so timedOut() should be asked before the verdict is
// explained, as OutcomeFailure does.
Outcome Ask(Line& line, std::span<const std::uint8_t> request, Line::Clock::time_point deadline)
{
    Outcome outcome{line.exchange(request, deadline), {}};
    outcome.verdict = modbus::CheckReply(request, outcome.reply.bytes);
    return outcome;
}

// The deadline is fixed before the exchange begins, so the whole exchange shares the one timeout.
Outcome Ask(Line& line, std::span<const std::uint8_t> request, std::chrono::milliseconds timeout)
{
    return Ask(line, request, Line::Clock::now() + timeout);
}

// Meant for an outcome that is not good: a good one would fall through to the last return and be
// called bad. The timeout is used for the wording alone and should be the one the request was
// given.
Failure OutcomeFailure(std::span<const std::uint8_t> request, const Outcome& outcome, std::chrono::milliseconds timeout)
{
    const std::vector<std::uint8_t>& bytes = outcome.reply.bytes;
    // The request's first byte, or 0 for an empty request.
    const int station = StationOf(request);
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
    // An exception is a readable answer that refuses the request, so its code picks the advice.
    // For other faults the bytes themselves are in doubt, and they are shown in hex instead.
    if (verdict.fault == modbus::ReplyFault::Exception)
        return {kBadReply, QStringLiteral("station %1 answered with %2: %3.")
                               .arg(station)
                               .arg(QString::fromStdString(modbus::VerdictText(verdict)),
                                    ExceptionAdvice(verdict.exceptionCode))};
    return {kBadReply, QStringLiteral("the reply to station %1 is bad (%2:%3); check for noise or a second sensor at "
                                      "that address.")
                           .arg(station)
                           .arg(QString::fromStdString(modbus::VerdictText(verdict)),
                                u' ' + HexText(bytes))};
}

// For bytes that arrive after a reply that was itself good. One byte reads "1 more byte", three
// read "3 more bytes".
Failure LateBytesFailure(std::span<const std::uint8_t> request, std::span<const std::uint8_t> late)
{
    return {kBadReply, QStringLiteral("the reply from station %1 was followed by %2 more byte%3 (%4); check for noise "
                                      "or a second sensor at that address.")
                           .arg(StationOf(request))
                           .arg(late.size())
                           .arg(late.size() == 1 ? "" : "s", HexText(late))};
}

// Returns the whole reply as it came, not just its data, and throws a Failure in the other cases.
std::vector<std::uint8_t> CheckedReply(Line& line, std::span<const std::uint8_t> request,
                                       std::chrono::milliseconds timeout)
{
    const Outcome outcome = Ask(line, request, timeout);
    if (!outcome.good())
        throw OutcomeFailure(request, outcome, timeout);
    // Asked only once the reply has passed, so a bad reply is reported as such and not by what
    // trailed it. Extra bytes may come from a second sensor, and then it is unclear whose answer
    // passed the check, so the reply is refused.
    if (const std::vector<std::uint8_t> late = line.takeLateBytes(); !late.empty())
        throw LateBytesFailure(request, late);
    return outcome.reply.bytes;
}
