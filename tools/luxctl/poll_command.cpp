// poll: the measurement query at a fixed period, each reading to the sinks.
#include "luxctl/chart/chart_file.h"
#include "luxctl/checked_reply.h"
#include "luxctl/commands.h"
#include "luxctl/invocation.h"
#include "luxctl/line/kept_line.h"
#include "luxctl/line/line.h"
#include "luxctl/metrics/metrics_part.h"
#include "luxctl/mqtt/ha_discovery.h"
#include "luxctl/mqtt/mqtt_options.h"
#include "luxctl/mqtt/mqtt_part.h"
#include "luxctl/parts/optional_part.h"
#include "luxctl/poll_log.h"
#include "luxctl/reading_sinks.h"
#include "luxctl/service_notifier.h"
#include "luxctl/stop_signals.h"

#include "protocol/reply_check.h"
#include "protocol/requests.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <unistd.h>

namespace {

using Clock = Line::Clock;

// Sleeps until `tick`, petting the service's watchdog on the way; false
// when a stop signal came first.
bool SleepUntil(Clock::time_point tick, ServiceNotifier& notifier)
{
    while (!StopAsked()) {
        notifier.alive();
        const Clock::time_point until = std::min(tick, notifier.nextAlive());
        // The steady clock is CLOCK_MONOTONIC.
        const timespec at = Timespec(until.time_since_epoch());
        if (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == 0 && until == tick)
            return true;
    }
    return false;
}

struct Tally {
    int good = 0;
    int bad = 0;
    int missed = 0;
    int total() const { return good + bad + missed; }

    void count(Reading::Status status)
    {
        switch (status) {
        case Reading::Status::Good: ++good; break;
        case Reading::Status::Bad: ++bad; break;
        case Reading::Status::Missed: ++missed; break;
        }
    }

    // Bytes came behind the last reading, taken good at its length: it was bad.
    void lateBytesAfter(Reading::Status last)
    {
        if (last == Reading::Status::Good) {
            --good;
            ++bad;
        }
    }

    // "10 good, 0 bad, 2 missed".
    QString text() const { return QStringLiteral("%1 good, %2 bad, %3 missed").arg(good).arg(bad).arg(missed); }
};

// The pace the readings kept, from the first query to the last (a pace needs
// two), against the period set: "one every 250 ms, 4.00 a second, as set", or
// "one every 262 ms, 3.81 a second, against 250 ms set".
QString PaceText(int readings, Clock::duration firstToLast, std::chrono::milliseconds period)
{
    if (readings < 2)
        return {};
    const double every = std::chrono::duration<double, std::milli>(firstToLast).count() / (readings - 1);
    const bool asSet = std::abs(every - double(period.count())) < 1.0;
    return QStringLiteral("one every %1 ms, %2 a second, %3")
        .arg(every, 0, 'f', 0)
        .arg(1000.0 / every, 0, 'f', 2)
        .arg(asSet ? QStringLiteral("as set") : QStringLiteral("against %1 ms set").arg(period.count()));
}

// The outages of the line, for the summary: ", 2 outages of the line, 63.2 s in all".
QString OutagesText(const KeptLine& line)
{
    if (line.outages() == 0)
        return {};
    return QStringLiteral(", %1 outage%2 of the line, %3 s in all")
        .arg(line.outages())
        .arg(line.outages() == 1 ? "" : "s")
        .arg(std::chrono::duration<double>(line.downTime()).count(), 0, 'f', 1);
}

// What the poll is doing, for the status line and the service's status:
// "523 lux | 10 good, 0 bad, 2 missed | line down since 10:54:29 | broker up, 0 queued",
// then "| log failing: No space left on device" while the log fails.
QString StatusText(const Reading& last, const Tally& tally, const KeptLine& line, const ReadingPublisher* publisher,
                   const PollLog* log)
{
    QString text = last.lux ? QStringLiteral("%1 lux").arg(*last.lux) : StatusName(last.status);
    text += QStringLiteral(" | ") + tally.text();
    if (line.down())
        text += QStringLiteral(" | line down since ") + line.downSince().toString(QStringLiteral("HH:mm:ss"));
    if (publisher)
        text += QStringLiteral(" | ") + publisher->stateText();
    if (log && log->failing())
        text += QStringLiteral(" | ") + log->state();
    return text;
}

Reading::Status StatusOf(const Outcome& outcome)
{
    if (outcome.timedOut())
        return Reading::Status::Missed;
    return outcome.verdict.ok() ? Reading::Status::Good : Reading::Status::Bad;
}

// A file opened for writing from its start.
std::FILE* OpenOutput(const QString& path)
{
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
    if (!file)
        throw Failure{kBadUsage, QStringLiteral("cannot write %1: %2.").arg(path, QString::fromLocal8Bit(std::strerror(errno)))};
    return file;
}

// Where the readings go: the log at `path`, or stdout without one.
std::unique_ptr<ReadingSink> OpenLog(const QString& path, Format format, PollLog*& log)
{
    if (path.isEmpty())
        return FormattedReadings(format, stdout);
    auto file = std::make_unique<PollLog>(path, format, [](const QString& sentence) {
        std::fprintf(stderr, "luxctl: %s\n", qPrintable(sentence));
    });
    log = file.get();
    return file;
}

// A log named *.csv or *.json is written as such unless --format says otherwise.
Format LogFormat(const Invocation& invocation, const QString& outputPath)
{
    if (invocation.parser->isSet(QStringLiteral("format")) || outputPath.isEmpty())
        return invocation.format;
    return FormatNamed(QFileInfo(outputPath).suffix().toLower()).value_or(invocation.format);
}

// The readings to a broker (--mqtt), each after its row in the log.
class BrokerSink : public ReadingSink {
public:
    explicit BrokerSink(ReadingPublisher& publisher) : publisher_(publisher) {}
    void take(const Reading& reading) override { publisher_.publish(reading); }

private:
    ReadingPublisher& publisher_;
};

// The broker's settings --mqtt gives, with the station's announcement when
// --ha-discovery asks for it; Outcome::NotAsked without --mqtt.
MqttSetup BrokerSetup(const Invocation& invocation, const QString& outputPath)
{
    MqttSetup setup =
        MqttSetupFrom(*invocation.parser, outputPath, invocation.port, QProcessEnvironment::systemEnvironment());
    switch (setup.outcome) {
    case MqttSetup::Outcome::NotAsked: return setup;
    case MqttSetup::Outcome::BadUsage: throw Failure{kBadUsage, setup.error};
    case MqttSetup::Outcome::BadBroker: throw Failure{kBrokerFailure, setup.error};
    case MqttSetup::Outcome::Ready: break;
    }
    if (!setup.haPrefix.isEmpty() && !setup.haRemove)
        setup.settings.announcements.push_back(HaDiscoveryMessage(setup.haPrefix, setup.settings.topic,
                                                                  invocation.station,
                                                                  QStringLiteral(LUXTOOL_VERSION)));
    return setup;
}

// A chart drawn from a temporary log is titled after where the readings went:
// the output's file name, else the port as the operator calls it (COMn for a
// number, as in the window).
QString ChartTitle(const QString& outputPath, const QString& port)
{
    if (!outputPath.isEmpty())
        return QFileInfo(outputPath).fileName();
    bool isNumber = false;
    const int n = port.toInt(&isNumber);
    return isNumber ? QStringLiteral("COM%1").arg(n) : port;
}

const QString kMqttPartName = QStringLiteral("the MQTT part");

// The publisher of `setup`, or nullptr without --mqtt.
std::unique_ptr<ReadingPublisher> OpenPublisher(const MqttSetup& setup)
{
    if (setup.outcome == MqttSetup::Outcome::NotAsked)
        return nullptr;
    const auto makePublisher = OptionalPart<MqttPartEntry>(kMqttPart, kMqttPartEntry, kMqttPartName);
    QString error;
    std::unique_ptr<ReadingPublisher> publisher(makePublisher(
        setup.settings, [](const QString& sentence) { std::fprintf(stderr, "luxctl: %s\n", qPrintable(sentence)); },
        &error));
    if (!publisher)
        throw Failure{kBrokerFailure, error};
    return publisher;
}

// --ha-remove: takes the station's announcement back from the broker.
void RemoveHaDiscovery(const MqttSetup& setup, std::uint8_t station)
{
    const auto remove = OptionalPart<MqttPartRemovalEntry>(kMqttPart, kMqttPartRemovalEntry, kMqttPartName);
    QString error;
    if (!remove(setup.settings, HaDiscoveryTopic(setup.haPrefix, setup.settings.topic, station), &error))
        throw Failure{kBrokerFailure, error};
}

// The endpoint --metrics asks for, or nullptr without it; `facts` tells it
// the poll's state at each reading.
std::unique_ptr<ReadingSink> OpenMetrics(const Invocation& invocation, std::function<PollFacts()> facts)
{
    if (!invocation.parser->isSet(QStringLiteral("metrics")))
        return nullptr;
    const auto serve = OptionalPart<MetricsPartEntry>(kMetricsPart, kMetricsPartEntry, QStringLiteral("the metrics part"));
    QString error;
    std::unique_ptr<ReadingSink> endpoint(serve(invocation.parser->value(QStringLiteral("metrics")), invocation.baud,
                                                invocation.station, std::move(facts), &error));
    if (!endpoint)
        throw Failure{kBadUsage, error};
    return endpoint;
}

} // namespace

int RunPoll(const Invocation& invocation)
{
    const QCommandLineParser& parser = *invocation.parser;
    const std::chrono::milliseconds period(invocation.number(QStringLiteral("period"), 1000, 50, 60'000));
    const int count = invocation.number(QStringLiteral("count"), 0, 1, 1'000'000'000);
    const std::chrono::seconds duration(invocation.number(QStringLiteral("duration"), 0, 1, 100'000'000));
    const std::chrono::seconds drain(invocation.number(QStringLiteral("drain"), 10, 0, 86'400));
    const QString outputPath = parser.value(QStringLiteral("output"));
    const QString chartPath = parser.value(QStringLiteral("chart"));
    if (!invocation.arguments.isEmpty())
        throw Failure{kBadUsage, QStringLiteral("poll takes no arguments; see 'luxctl poll --help'.")};
    if (!chartPath.isEmpty()) { // refused now, not after a long run
        ChartProgram();
        if (const QString problem = PictureFileProblem(chartPath); !problem.isEmpty())
            throw Failure{kBadUsage, QStringLiteral("--chart: ") + problem};
    }

    const MqttSetup broker = BrokerSetup(invocation, outputPath);
    if (broker.haRemove) { // that alone: the line is not polled
        RemoveHaDiscovery(broker, invocation.station);
        return kSuccess;
    }
    HoldHangUps(); // before the publisher's thread starts, which takes the mask
    const std::unique_ptr<ReadingPublisher> publisher = OpenPublisher(broker);
    KeptLine line([&invocation] { return invocation.openLine(); });
    const Format format = LogFormat(invocation, outputPath);
    PollLog* log = nullptr;
    ReadingSinks sinks;
    sinks.push_back(OpenLog(outputPath, format, log));
    // The chart is drawn from a CSV log: the output when it is one file in
    // CSV, else a temporary file, whose name means nothing to the reader.
    QTemporaryFile chartLog;
    std::FILE* chartFile = nullptr;
    QString chartCsv = outputPath;
    QStringList chartArguments{QStringLiteral("-o"), chartPath};
    if (!chartPath.isEmpty() && (!log || format != Format::Csv || log->rotates())) {
        chartArguments << QStringLiteral("--title") << ChartTitle(outputPath, invocation.port);
        if (!chartLog.open())
            throw Failure{kBadUsage, QStringLiteral("cannot make a temporary file for the chart's log.")};
        chartCsv = chartLog.fileName();
        chartFile = OpenOutput(chartCsv);
        sinks.push_back(FormattedReadings(Format::Csv, chartFile));
    }
    if (publisher)
        sinks.push_back(std::make_unique<BrokerSink>(*publisher));
    std::optional<std::chrono::nanoseconds> roundTrip; // of the reading at hand
    const auto facts = [&] {
        PollFacts now{roundTrip, !line.down(), std::nullopt, std::nullopt};
        if (publisher) {
            const ReadingPublisher::State state = publisher->state();
            now.broker = PollFacts::Broker{state.connected, state.queued};
        }
        if (log)
            now.unwrittenRows = log->unwritten();
        return now;
    };
    if (auto metrics = OpenMetrics(invocation, facts))
        sinks.push_back(std::move(metrics));

    // Unless TZ names the zone, the C library looks at /etc/localtime again
    // for local times such as the status line's.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    const bool live = isatty(STDERR_FILENO);
    const modbus::Frame request = modbus::ReadRequest(invocation.station, modbus::kReadHoldingRegisters, 0, 1);
    const std::chrono::milliseconds wait = std::min(period, invocation.timeout);
    std::optional<Failure> cutShort; // the broker cannot be used
    Tally tally;
    Reading::Status lastStatus = Reading::Status::Missed;
    InstallStopSignals();
    ServiceNotifier notifier;
    notifier.ready();
    const Clock::time_point start = Clock::now();
    Clock::time_point firstQuery{};
    Clock::time_point lastQuery{};
    for (long long k = 0; count == 0 || k < count; ++k) {
        const Clock::time_point tick = start + k * period;
        if (duration.count() > 0 && tick >= start + duration)
            break;
        if (!SleepUntil(tick, notifier))
            break;
        lastQuery = Clock::now();
        if (k == 0)
            firstQuery = lastQuery;
        Reading reading;
        reading.time = ReadingTimeNow();
        reading.station = invocation.station;
        // While the line is down every tick is a missed reading.
        std::optional<Failure> lost;
        roundTrip.reset();
        if (Line* open = line.line()) {
            try {
                if (!open->takeLateBytes().empty())
                    tally.lateBytesAfter(lastStatus);
                const Clock::time_point asked = Clock::now();
                const Outcome outcome = Ask(*open, request, tick + wait);
                if (outcome.reply.interrupted)
                    break;
                if (!outcome.timedOut())
                    roundTrip = Clock::now() - asked;
                reading.status = StatusOf(outcome);
                if (reading.status == Reading::Status::Good)
                    reading.lux = modbus::ReplyRegister(outcome.reply.bytes, 0);
            } catch (const Failure& failure) {
                // A line kind may judge a reply bad before the checks do
                // (bytes that are not Modbus TCP): a bad reading like any other.
                if (failure.code == kBadReply)
                    reading.status = Reading::Status::Bad;
                else if (failure.code == kPortFailure)
                    lost = failure;
                else
                    throw;
            }
        }
        if (live) // the status line makes way: stdout is often the same terminal
            std::fputs("\r\033[K", stderr);
        if (lost)
            line.lost(*lost);
        if (log && HangUpAsked())
            log->reopen();
        for (const auto& sink : sinks)
            sink->take(reading);
        tally.count(reading.status);
        lastStatus = reading.status;
        if (publisher && !publisher->failure().isEmpty()) {
            cutShort = Failure{kBrokerFailure, publisher->failure()};
            break;
        }
        line.reopenIfDue(); // the next tick polls once it is open
        const bool statusDue = notifier.statusDue();
        if (live || statusDue) { // built only for whoever shows it
            const QString status = StatusText(reading, tally, line, publisher.get(), log);
            if (live)
                std::fprintf(stderr, "\r\033[K%s", qPrintable(status));
            if (statusDue)
                notifier.status(status);
        }
    }
    notifier.stopping();
    if (Line* open = line.line(); open && !open->takeLateBytes().empty())
        tally.lateBytesAfter(lastStatus);
    const QString outages = OutagesText(line); // up to the end of polling, not of the drain
    // What the broker has yet to take gets its chance; a second stop signal cuts it short.
    ForgetStop();
    if (publisher && drain.count() > 0 && !publisher->state().connected && publisher->state().queued > 0)
        std::fprintf(stderr, "%spoll: the broker is down; waiting up to %lld s for it to take the %zu queued "
                     "readings (Ctrl-C to stop waiting).\n", live ? "\r\033[K" : "",
                     static_cast<long long>(drain.count()), publisher->state().queued);
    const std::size_t queued = publisher ? publisher->drain(drain, [] { return StopAsked(); }) : 0;
    const QString logSummary = log && log->unwritten() > 0 ? QStringLiteral("; ") + log->summary() : QString();
    const QString pace = PaceText(tally.total(), lastQuery - firstQuery, period);
    std::fprintf(stderr, "%spoll: %d reading%s (%s)%s%s%s\n", live ? "\r\033[K" : "", tally.total(),
                 tally.total() == 1 ? "" : "s", qPrintable(tally.text()),
                 qPrintable(pace.isEmpty() ? QString() : QStringLiteral(", ") + pace), qPrintable(outages),
                 qPrintable(logSummary));
    if (queued > 0)
        std::fprintf(stderr, "poll: %zu reading%s not delivered to the broker wait%s in %s; the next run with the "
                     "same queue sends them.\n", queued, queued == 1 ? "" : "s", queued == 1 ? "s" : "",
                     qPrintable(publisher->state().queueFile));
    if (chartFile)
        std::fclose(chartFile);

    if (!chartPath.isEmpty() && tally.total() > 0) {
        const int drawn = RunChartProgram(QStringList{chartCsv} + chartArguments);
        if (drawn != kSuccess)
            return drawn;
    }
    if (cutShort)
        throw *cutShort;
    if (tally.good > 0)
        return kSuccess;
    return tally.bad > 0 ? kBadReply : kTimeout;
}
