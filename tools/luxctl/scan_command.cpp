// scan: find sensors whose address or baud rate nobody wrote down.
#include "luxctl/checked_reply.h"
#include "luxctl/commands.h"
#include "luxctl/invocation.h"
#include "luxctl/line/line_address.h"

#include "protocol/replies.h"
#include "protocol/reply_check.h"
#include "protocol/requests.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// The rates the window offers, 9600 first, then two slower ones sensors
// are often left at.
const QString kDefaultBauds = QStringLiteral("9600,4800,14400,19200,2400,1200");

std::vector<int> Bauds(const QString& list)
{
    std::vector<int> bauds;
    for (const QString& each : list.split(u','))
        bauds.push_back(NumberArgument(each.trimmed(), QStringLiteral("--bauds"), 50, 4'000'000));
    return bauds;
}

// "1-247", "9", "1-10,20": the stations in order.
std::vector<int> Stations(const QString& range)
{
    std::vector<int> stations;
    for (const QString& part : range.split(u',')) {
        const QStringList ends = part.split(u'-');
        if (ends.size() > 2)
            throw Failure{kBadUsage, QStringLiteral("--stations takes ranges such as 1-247 or 1-10,20, not '%1'.").arg(range)};
        const int low = NumberArgument(ends.first().trimmed(), QStringLiteral("--stations"), 1, 247);
        const int high = NumberArgument(ends.last().trimmed(), QStringLiteral("--stations"), low, 247);
        for (int station = low; station <= high; ++station)
            stations.push_back(station);
    }
    return stations;
}

using std::chrono::milliseconds;

// How long a probe waits for its reply. On a serial line by default its
// request and reply on the wire at `baud` (10 bits a character) with the
// silence that ends each, half as long again for a sensor that is slow to
// turn round, and 20 ms for the system and a USB adapter's latency timer: 38
// ms at 19200 baud, 295 ms at 1200. With --timeout, and on a line over the
// network (whose delays are the network's), as long as --timeout says.
class ProbeTimeout {
public:
    explicit ProbeTimeout(const Invocation& invocation)
        : fixed_(invocation.parser->isSet(QStringLiteral("timeout")) || OverNetwork(invocation.port)),
          timeout_(invocation.timeout)
    {
    }

    milliseconds at(int baud, const modbus::Frame& request) const
    {
        if (fixed_)
            return timeout_;
        constexpr milliseconds kMargin{20};
        constexpr long long kBitsPerCharacter = 10;
        const auto characters = static_cast<long long>(request.size() + modbus::ExpectedReplyLength(request));
        const std::chrono::nanoseconds wire =
            std::chrono::nanoseconds(characters * kBitsPerCharacter * 1'000'000'000LL / baud) + 2 * modbus::FrameSilence(baud);
        return std::chrono::ceil<milliseconds>(wire * 3 / 2) + kMargin;
    }

private:
    static bool OverNetwork(const QString& port)
    {
        QString unused;
        const std::optional<LineAddress> address = ParseLineAddress(port, &unused);
        return address && address->network();
    }

    bool fixed_;
    milliseconds timeout_;
};

modbus::Frame StationProbe(int station)
{
    return modbus::ReadRequest(std::uint8_t(station), modbus::kReadHoldingRegisters, 0, 1);
}

// "0.4 s", "12 s", "2 min 5 s": a time a user waits, rounded up.
QString WaitText(milliseconds wait)
{
    constexpr milliseconds kTenth{100};
    if (wait < std::chrono::seconds(10))
        return QStringLiteral("%1 s").arg(double((wait + kTenth - milliseconds(1)) / kTenth) / 10, 0, 'f', 1);
    const long long seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    return seconds < 60 ? QStringLiteral("%1 s").arg(seconds)
                        : QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

// On a terminal: the baud, the station, the finds so far and the time left
// at most (every probe yet to come waiting out its timeout), on stderr.
class Progress {
public:
    explicit Progress(std::size_t steps, milliseconds longest)
        : live_(isatty(STDERR_FILENO)), steps_(steps), left_(longest)
    {
    }
    ~Progress() { clear(); }

    // Takes the bar off its line, so that a line of results or an error can
    // take it (stdout and stderr are often the same terminal).
    void clear()
    {
        if (live_ && done_ > 0)
            std::fputs("\r\033[K", stderr);
    }

    // Before a probe that waits up to `timeout`.
    void show(int baud, const QString& what, int found, milliseconds timeout)
    {
        if (!live_)
            return;
        constexpr int kWidth = 30;
        const int filled = int(kWidth * done_++ / std::max<std::size_t>(steps_, 1));
        std::fprintf(stderr, "\r\033[K[%s%s] %d baud, %s, found %d, at most %s left", QByteArray(filled, '#').constData(),
                     QByteArray(kWidth - filled, '.').constData(), baud, qPrintable(what), found,
                     qPrintable(WaitText(left_)));
        left_ -= timeout;
    }

private:
    bool live_;
    std::size_t steps_;
    std::size_t done_ = 0;
    milliseconds left_;
};

} // namespace

int RunScan(const Invocation& invocation)
{
    const QCommandLineParser& parser = *invocation.parser;
    std::vector<int> bauds = Bauds(parser.isSet(QStringLiteral("bauds")) ? parser.value(QStringLiteral("bauds")) : kDefaultBauds);
    const bool byStation = parser.isSet(QStringLiteral("stations"));
    const std::vector<int> stations = byStation ? Stations(parser.value(QStringLiteral("stations"))) : std::vector<int>{};
    const bool first = parser.isSet(QStringLiteral("first"));
    if (!invocation.arguments.isEmpty())
        throw Failure{kBadUsage, QStringLiteral("scan takes no arguments; see 'luxctl scan --help'.")};

    const std::unique_ptr<Line> line = invocation.openLine();
    if (!line->setsPortRate()) // the device server's rate holds: one round at the line's
        bauds = {line->baud()};
    const ProbeTimeout timeout(invocation);
    const modbus::Frame addressRead = modbus::AddressReadRequest();
    milliseconds longest{0};
    for (int baud : bauds)
        longest += byStation ? timeout.at(baud, StationProbe(1)) * int(stations.size()) : timeout.at(baud, addressRead);
    RecordOutput output(invocation.format, {QStringLiteral("station"), QStringLiteral("baud")});
    Progress progress(bauds.size() * std::max<std::size_t>(stations.size(), 1), longest);
    int found = 0;
    std::vector<int> crowded; // rates at which more than one sensor answered the address read
    const auto report = [&](int station, int baud) {
        ++found;
        progress.clear();
        output.write({{"station", station}, {"baud", baud}}, QStringLiteral("station %1 at %2 baud").arg(station).arg(baud));
    };

    for (int baud : bauds) {
        line->setBaud(baud);
        if (!byStation) {
            const milliseconds wait = timeout.at(baud, addressRead);
            progress.show(baud, QStringLiteral("address read"), found, wait);
            const Outcome outcome = Ask(*line, addressRead, wait);
            if (outcome.good())
                report(*modbus::AddressInReply(outcome.reply.bytes), baud);
            else if (!outcome.reply.bytes.empty())
                crowded.push_back(baud);
        }
        for (int station : stations) {
            const modbus::Frame request = StationProbe(station);
            const milliseconds wait = timeout.at(baud, request);
            progress.show(baud, QStringLiteral("station %1").arg(station), found, wait);
            const Outcome outcome = Ask(*line, request, wait);
            // An exception reply is a sensor too, one that refuses register 0.
            if (!outcome.timedOut() && (outcome.verdict.ok() || outcome.verdict.fault == modbus::ReplyFault::Exception))
                report(station, baud);
            if (first && found > 0)
                break;
        }
        if (first && found > 0)
            break;
    }
    progress.clear();
    constexpr int kStations = 247;
    for (int baud : crowded)
        std::fprintf(stderr, "luxctl: more than one sensor answered the address read at %d baud; find each with "
                             "'luxctl scan --bauds %d --stations 1-%d', which takes %s at most.\n", baud, baud, kStations,
                     qPrintable(WaitText(timeout.at(baud, StationProbe(1)) * kStations)));
    if (found > 0)
        return kSuccess;
    if (!crowded.empty())
        return kBadReply;
    throw Failure{kTimeout, QStringLiteral("no sensor answered; check the wiring and the port, or scan other rates with --bauds.")};
}
