// Many lines, one broker: N simulated lines, each polled by its own
// `luxctl poll --mqtt` at a set period, all publishing to one local
// mosquitto, with one subscriber taking everything. Prints the CPU and memory
// of the pollers and the broker, the readings lost, and the time from each
// request to its message at the subscriber.
//   bench_mqtt_lines [--lines N] [--period MS] [--seconds S] [--bare]
// --bare: the simulators answer at once rather than at 9600 baud's pace, so
// the time to the subscriber is the poller's and the broker's alone.
#include "process_facts.h"
#include "samples.h"
#include "test_broker.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

// User plus system CPU time of a running process.
double CpuSeconds(qint64 pid)
{
    // A process that is gone reads as -1 ns, here practically zero and no error, so both samples
    // of a difference have to be taken while the process lives.
    return double(bench::ProcessCpuNs(std::to_string(pid))) / double(bench::kNanosPerSecond);
}

// One simulated line with its poller. A QProcess can be neither copied nor moved, so the pointers
// are what lets a Line live in a vector.
struct Line {
    std::unique_ptr<QProcess> simulator;
    std::unique_ptr<QProcess> poller;
    // Path of the CSV the poller writes; its rows are counted afterwards as the readings taken.
    QString log;
    double cpuAtStart = 0;
    double cpuAtEnd = 0;
    long peakKb = 0;
};

int OptionValue(const QStringList& arguments, const QString& name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int lineCount = OptionValue(arguments, "--lines", 16);
    const int periodMs = OptionValue(arguments, "--period", 50);
    const int seconds = OptionValue(arguments, "--seconds", 60);
    const bool bare = arguments.contains("--bare");

    TestBroker broker;
    if (!broker.start()) {
        std::fprintf(stderr, "bench_mqtt_lines: the broker (mosquitto) did not start.\n");
        return 1;
    }
    // Made before the first poller starts, so that it is there for the earliest readings.
    const TestSubscriber subscriber(broker.port(), "bench");
    QTemporaryDir directory;
    std::vector<Line> lines(lineCount);
    for (int index = 0; index < lineCount; ++index) {
        Line& line = lines[index];
        line.simulator = std::make_unique<QProcess>();
        line.simulator->start(LUXSIM_PROGRAM, {"--baud", bare ? "0" : "9600"});
        // The simulator's first line of output names its device. The poller below needs that name,
        // so each line waits up to 5 s for it.
        line.simulator->waitForReadyRead(5000);
        const QString device = QString::fromLocal8Bit(line.simulator->readLine()).trimmed();
        line.log = directory.filePath(QStringLiteral("line%1.csv").arg(index + 1));
        line.poller = std::make_unique<QProcess>();
        line.poller->setStandardErrorFile(QProcess::nullDevice()); // its summary line; its exit status tells
        // The poller ends by itself after --duration. Each one has its own topic, by which the
        // messages are sorted back to their lines below.
        line.poller->start(LUXCTL_PROGRAM, {"poll", "--port", device, "--baud", "9600", "--period",
                                            QString::number(periodMs), "--duration", QString::number(seconds),
                                            "--format", "csv", "--output", line.log, "--mqtt", broker.url(),
                                            "--topic", QStringLiteral("bench/line%1").arg(index + 1)});
    }
    // processId is 0 until a process has started, and the CPU samples below need the real one.
    for (Line& line : lines)
        line.poller->waitForStarted();
    // Half a second for the pollers to connect and settle, so that the cost of starting up stays
    // mostly out of the CPU figures.
    QTest::qWait(500);
    const double brokerCpuAtStart = CpuSeconds(broker.pid());
    for (Line& line : lines)
        line.cpuAtStart = CpuSeconds(line.poller->processId());
    const QDateTime measureStart = QDateTime::currentDateTime();
    // With the 500 ms waited above, the sampling ends about a second before the pollers do. For 60
    // s that is a span of 58.5 s, from about 0.5 s to 59 s.
    QTest::qWait(seconds * 1000 - 1500); // measured while all run
    // The span is taken from the clock rather than from the wait asked for, since sampling the
    // processes and a late wake-up lengthen it.
    const double measured = measureStart.msecsTo(QDateTime::currentDateTime()) / 1000.0;
    const double brokerCpu = CpuSeconds(broker.pid()) - brokerCpuAtStart;
    for (Line& line : lines) {
        line.cpuAtEnd = CpuSeconds(line.poller->processId());
        // The peak is read from /proc, which has no entry for a poller once it has ended, so this
        // too comes before waiting for the end.
        line.peakKb = bench::StatusKb(std::to_string(line.poller->processId()), "VmHWM");
    }
    const long brokerKb = bench::StatusKb(std::to_string(broker.pid()), "VmHWM");
    for (int index = 0; index < lineCount; ++index) {
        QProcess& poller = *lines[index].poller;
        poller.waitForFinished(seconds * 1000);
        // A failed poller is only reported; the run goes on and its line still enters the figures.
        if (poller.exitStatus() != QProcess::NormalExit || poller.exitCode() != 0)
            std::fprintf(stderr, "bench_mqtt_lines: the poller of line %d ended with status %d.\n", index + 1,
                         poller.exitCode());
    }
    QTest::qWait(1000); // the last messages on their way

    // Readings taken (the logs' rows) against readings received.
    long taken = 0;
    long received = 0;
    long duplicates = 0;
    std::vector<double> latencyMs;
    std::vector<double> pollerCpu;
    std::vector<double> pollerMb;
    const QList<TestSubscriber::Message> messages = subscriber.messages();
    for (int index = 0; index < lineCount; ++index) {
        QFile log(lines[index].log);
        log.open(QIODevice::ReadOnly);
        // The first row is the header: 1201 newlines are 1200 readings. The lower bound of 0
        // covers a log that is empty or could not be opened, which would count as -1.
        taken += std::max(0, int(log.readAll().count('\n')) - 1);
        // The topic given to the poller with a suffix added: index 2 looks for
        // "bench/line3/1/reading".
        const QByteArray topic = QStringLiteral("bench/line%1/1/reading").arg(index + 1).toUtf8();
        // QoS 1 delivers at least once, so a message may come again. Within a line a reading is
        // known by its time, and a second message with the same time counts as a duplicate, not as
        // a reading received. The set is made anew for each line, as two lines may well read in
        // the same millisecond.
        QSet<QString> times;
        for (const auto& message : messages) {
            if (message.topic != topic)
                continue;
            const QString time = QJsonDocument::fromJson(message.payload).object().value("time").toString();
            if (times.contains(time)) {
                ++duplicates;
                continue;
            }
            times.insert(time);
            ++received;
            // From the time in the message to its arrival at the subscriber. Lost readings have no
            // entry here, so they show only in the count of lost ones.
            latencyMs.push_back(QDateTime::fromString(time, Qt::ISODateWithMs).msecsTo(message.received));
        }
        // Share of one core over the measured span: 0.585 s of CPU time in 58.5 s is 1 %.
        pollerCpu.push_back(100.0 * (lines[index].cpuAtEnd - lines[index].cpuAtStart) / measured);
        pollerMb.push_back(lines[index].peakKb / 1024.0);
    }
    // All are told to stop before the first is waited for, so that they shut down side by side.
    for (Line& line : lines)
        line.simulator->terminate();
    for (Line& line : lines)
        line.simulator->waitForFinished(3000);

    std::printf("%d lines at %d ms for %d s (%s), one broker (mosquitto), QoS 1\n", lineCount, periodMs, seconds,
                bare ? "bare lines" : "9600 baud");
    std::printf("  readings taken          %ld\n", taken);
    std::printf("  readings received       %ld\n", received);
    std::printf("  lost                    %ld\n", taken - received);
    std::printf("  duplicates              %ld\n", duplicates);
    std::printf("  request -> subscriber   p50 %.0f ms, p99 %.0f ms, max %.0f ms (times to the ms)\n",
                bench::Percentile(latencyMs, 0.5), bench::Percentile(latencyMs, 0.99),
                bench::Percentile(latencyMs, 1.0));
    std::printf("  poller CPU              mean %.2f %%, max %.2f %% of one core\n", bench::Mean(pollerCpu),
                bench::Percentile(pollerCpu, 1.0));
    std::printf("  poller memory (peak)    mean %.1f MB, max %.1f MB\n", bench::Mean(pollerMb),
                bench::Percentile(pollerMb, 1.0));
    std::printf("  broker CPU              %.2f %% of one core\n", 100.0 * brokerCpu / measured);
    std::printf("  broker memory (peak)    %.1f MB\n", brokerKb / 1024.0);
    // Succeeds only when as many distinct readings arrived as the logs hold.
    return taken == received ? 0 : 1;
}
