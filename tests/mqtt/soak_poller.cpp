// The poller's soak: luxctl poll --mqtt at 50 ms for a long run while its
// world misbehaves on a schedule: the broker restarted, the line hung up
// (luxsim ended and started again under the same link a moment later), the
// log rotated as logrotate does (renamed, then SIGHUP). Prints the figures
// and fails when a tick has no row or two, a good reading never reached the
// subscriber, or the poller's resident memory grew by more than 1 MB.
//   soak_poller [--duration S] [--broker-every S] [--hangup-every S] [--rotate-every S]
// Defaults: one hour; every 5, 7 and 10 minutes.
#include "resident_memory.h"
#include "test_broker.h"

#include "luxctl/reading.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

constexpr int kPeriodMs = 50;
constexpr int kOutageMs = 2000; // how long the broker and the line stay away
constexpr long kGrowthLimitKb = 1024;
constexpr char kTopic[] = "soak";

// All in seconds; an option on the command line replaces its default.
struct Plan {
    int durationS = 3600;
    int brokerEveryS = 300;
    int hangupEveryS = 420;
    int rotateEveryS = 600;
};

std::optional<Plan> PlanFrom(const QStringList& arguments)
{
    Plan plan;
    // Each option points into plan, so storing a value through the pointer fills the field that is
    // returned.
    const std::pair<const char*, int*> options[] = {{"--duration", &plan.durationS},
                                                    {"--broker-every", &plan.brokerEveryS},
                                                    {"--hangup-every", &plan.hangupEveryS},
                                                    {"--rotate-every", &plan.rotateEveryS}};
    for (qsizetype k = 0; k < arguments.size(); k += 2) {
        const auto option = std::find_if(std::begin(options), std::end(options),
                                         [&](const auto& o) { return arguments[k] == QLatin1String(o.first); });
        bool isNumber = false;
        // For an option without a value, value(k + 1) is an empty string, which is no number, so
        // it is refused like any other bad value.
        const int value = arguments.value(k + 1).toInt(&isNumber);
        if (option == std::end(options) || !isNumber || value < 1)
            return std::nullopt;
        *option->second = value;
    }
    return plan;
}

// luxsim under a link, started again after each hang-up.
class Line {
public:
    explicit Line(const QString& link) : link_(link) { start(); }
    ~Line() { stop(); }

    void start()
    {
        // luxsim makes the link that the poller opens as its port. Its first output is taken as
        // the sign that it is up.
        sensor_.start(QStringLiteral(LUXSIM_PROGRAM), {"--baud", "0", "--link", link_});
        sensor_.waitForReadyRead(5000);
    }
    void stop()
    {
        sensor_.terminate(); // the terminal hangs up and the link goes
        // The process has to be gone before start() can use the same QProcess again.
        sensor_.waitForFinished(5000);
    }

private:
    QString link_;
    QProcess sensor_;
};

// The readings of every log file, in the order the files were written.
QList<Reading> LogReadings(const QStringList& files, int* badHeaders)
{
    // A file that cannot be opened and a row that cannot be parsed add no reading, so both show
    // later as fewer rows than ticks. The first line is dropped whether or not it is the right
    // header.
    QList<Reading> readings;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        if (lines.value(0) != QLatin1String(kCsvHeader))
            ++*badHeaders;
        for (const QString& line : lines.mid(1))
            if (const std::optional<Reading> reading = ReadingFromCsvRow(line))
                readings << *reading;
    }
    return readings;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Plan> plan = PlanFrom(app.arguments().mid(1));
    if (!plan) {
        std::fputs("usage: soak_poller [--duration S] [--broker-every S] [--hangup-every S] [--rotate-every S]\n",
                   stderr);
        return 2;
    }
    // Declared before the broker, the line and the poller, so it is removed after they have ended.
    QTemporaryDir directory;
    const QString log = directory.filePath("log.csv");
    TestBroker broker;
    if (!broker.start()) {
        std::fputs("soak_poller: the broker did not start\n", stderr);
        return 1;
    }
    // Subscribed before the poller starts, so that the first readings are not missed.
    const TestSubscriber subscriber(broker.port(), QString::fromLatin1(kTopic));
    Line line(directory.filePath("COM1"));

    QProcess poll;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("STATE_DIRECTORY", directory.path());
    poll.setProcessEnvironment(environment);
    poll.start(QStringLiteral(LUXCTL_PROGRAM),
               {"poll", "--port", directory.filePath("COM1"), "--period", QString::number(kPeriodMs), "--duration",
                QString::number(plan->durationS), "--mqtt", broker.url(), "--topic", QString::fromLatin1(kTopic),
                "--client-id", "soak-poller", "--output", log, "--drain", "60"});
    if (!poll.waitForStarted()) {
        std::fputs("soak_poller: luxctl did not start\n", stderr);
        return 1;
    }

    int brokerRestarts = 0, hangups = 0, rotations = 0;
    QStringList logFiles;
    QList<std::pair<double, long>> resident; // seconds into the run, kB
    QElapsedTimer clock;
    clock.start();
    QTimer brokerTimer, hangupTimer, rotateTimer, residentTimer;
    QObject::connect(&brokerTimer, &QTimer::timeout, [&] {
        broker.stop();
        ++brokerRestarts;
        // The restart is left to the event loop, so the other timers keep running during the
        // outage.
        QTimer::singleShot(kOutageMs, [&] { broker.start(); });
    });
    QObject::connect(&hangupTimer, &QTimer::timeout, [&] {
        line.stop();
        ++hangups;
        QTimer::singleShot(kOutageMs, [&] { line.start(); });
    });
    QObject::connect(&rotateTimer, &QTimer::timeout, [&] {
        const QString rotated = QStringLiteral("%1.%2").arg(log).arg(++rotations);
        // The order is that of logrotate: the poller's open file keeps its rows under the new name
        // until SIGHUP makes it open log.csv anew. The names count up from log.csv.1, so logFiles
        // stays in the order of writing.
        QFile::rename(log, rotated);
        logFiles << rotated;
        ::kill(pid_t(poll.processId()), SIGHUP);
    });
    const QString pollerPid = QString::number(poll.processId());
    QObject::connect(&residentTimer, &QTimer::timeout,
                     [&] { resident.append({clock.elapsed() / 1000.0, ResidentKb(pollerPid)}); });
    brokerTimer.start(plan->brokerEveryS * 1000);
    hangupTimer.start(plan->hangupEveryS * 1000);
    rotateTimer.start(plan->rotateEveryS * 1000);
    // About 360 samples a run, but no more than one a second: an hour gives one every 10 seconds,
    // and a minute would give one every 166 ms and is held at 1000.
    residentTimer.start(std::max(1000, plan->durationS * 1000 / 360));

    QEventLoop loop;
    QObject::connect(&poll, &QProcess::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The wait for the subscriber below runs the event loop again. A rotation then would find
    // processId() at 0, and kill() with 0 signals this program's own process group.
    for (QTimer* timer : {&brokerTimer, &hangupTimer, &rotateTimer, &residentTimer})
        timer->stop();
    const QByteArray summary = poll.readAllStandardError();
    // The current file holds the newest rows, so it goes last; the check of the order depends on
    // it.
    logFiles << log;

    int badHeaders = 0;
    const QList<Reading> readings = LogReadings(logFiles, &badHeaders);
    // One row is due for each period: 3600 s at 50 ms make 72000.
    const qsizetype ticks = qsizetype(plan->durationS) * 1000 / kPeriodMs;
    qsizetype good = 0, missed = 0, outOfOrder = 0;
    QSet<QString> goodTimes;
    for (qsizetype k = 0; k < readings.size(); ++k) {
        // Two rows with the same time count as out of order too, which catches a tick written
        // twice.
        if (k > 0 && !(readings[k - 1].time < readings[k].time))
            ++outOfOrder;
        if (readings[k].status == Reading::Status::Good) {
            ++good;
            // Kept as text because the payloads carry their time as text, and the two are compared
            // as they stand.
            goodTimes.insert(ReadingTimeText(readings[k].time));
        } else if (readings[k].status == Reading::Status::Missed) {
            ++missed;
        }
    }
    const QByteArray readingTopic = QByteArray(kTopic) + "/1/reading";
    QSet<QString> delivered;
    const bool allDelivered = QTest::qWaitFor([&] {
        for (const QByteArray& payload : subscriber.payloadsOn(readingTopic))
            delivered.insert(QJsonDocument::fromJson(payload).object().value("time").toString());
        // subtract() changes goodTimes itself, so each round leaves only the readings still to
        // arrive. If the 30 seconds run out, what is left in the set is what never came. Duplicate
        // deliveries make no difference to a set.
        return goodTimes.subtract(delivered).isEmpty();
    }, 30000);
    const qsizetype undelivered = allDelivered ? 0 : goodTimes.size();

    // Resident memory in the first and the last sixth of the run (ten
    // minutes of an hour), once the poller has settled.
    const double sixth = plan->durationS / 6.0;
    // The mean over from <= at < to, leaving out samples that are not positive; -1 when there are
    // none. For an hour the windows are 0 to 600 s and 3000 to 3600 s, so samples taken while the
    // poller drains after its run do not count.
    const auto meanKb = [&](double from, double to) {
        long sum = 0, count = 0;
        for (const auto& [at, kb] : resident)
            if (at >= from && at < to && kb > 0)
                sum += kb, ++count;
        return count ? sum / count : -1;
    };
    const long firstKb = meanKb(0, sixth), lastKb = meanKb(plan->durationS - sixth, plan->durationS);

    std::printf("poller soak: %d s at %d ms, broker restarted %d times, line hung up %d times, log rotated %d times\n",
                plan->durationS, kPeriodMs, brokerRestarts, hangups, rotations);
    std::printf("  ticks %lld, rows %lld in %lld files (%d without their header), out of order %lld\n",
                qlonglong(ticks), qlonglong(readings.size()), qlonglong(logFiles.size()), badHeaders,
                qlonglong(outOfOrder));
    std::printf("  good %lld, missed %lld, good readings the subscriber never got %lld\n", qlonglong(good),
                qlonglong(missed), qlonglong(undelivered));
    std::printf("  resident memory: %ld kB in the first sixth, %ld kB in the last\n", firstKb, lastKb);
    std::printf("  what luxctl said:\n%s", summary.constData());
    // Rows must equal ticks exactly, so a missing row and an extra one both fail. firstKb > 0
    // turns down a run without memory samples at its start. Where kJudgeGrowth is false the growth
    // is printed but does not decide.
    const bool passed = poll.exitStatus() == QProcess::NormalExit && poll.exitCode() == 0 && readings.size() == ticks
                        && badHeaders == 0 && outOfOrder == 0 && undelivered == 0 && firstKb > 0
                        && (!kJudgeGrowth || lastKb - firstKb <= kGrowthLimitKb);
    std::printf("%s\n", passed ? "passed" : "FAILED");
    return passed ? 0 : 1;
}
