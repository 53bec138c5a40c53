// luxctl poll when its line goes away and comes back: a row for every tick,
// missed while the line is down, good again once it is back; and what it
// tells a service manager.
#include "luxctl_process.h"

#include "luxctl/reading.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kTicks = 60;

QList<Reading> CsvReadings(const QString& path)
{
    QList<Reading> readings;
    const QStringList lines = FileLines(path);
    for (const QString& line : lines.mid(1))
        if (const std::optional<Reading> reading = ReadingFromCsvRow(line))
            readings << *reading;
    return readings;
}

// "good" runs and "missed" runs in order: {"good", "missed", "good"}.
QStringList StatusRuns(const QList<Reading>& readings)
{
    QStringList runs;
    for (const Reading& reading : readings)
        if (runs.isEmpty() || runs.last() != StatusName(reading.status))
            runs << StatusName(reading.status);
    return runs;
}

// A poll of kTicks ticks at 50 ms on `port`, logging to `log`.
void StartPoll(QProcess& poll, const QString& port, const QString& log)
{
    poll.start(QStringLiteral(LUXCTL_PROGRAM), {"poll", "--port", port, "--period", "50", "--count",
                                               QString::number(kTicks), "--output", log});
    QVERIFY(poll.waitForStarted());
}

bool WaitForRows(const QString& log, qsizetype rows)
{
    return WaitUntil([&] { return CsvReadings(log).size() >= rows; }, 20000);
}

// The run ended well with a row for every tick: good, then missed while the
// line was down, then good again.
void CheckRecovered(QProcess& poll, const QString& log)
{
    QVERIFY(poll.waitForFinished(30000));
    const QByteArray err = poll.readAllStandardError();
    QCOMPARE(poll.exitCode(), 0);
    const QList<Reading> readings = CsvReadings(log);
    QCOMPARE(readings.size(), kTicks);
    QCOMPARE(StatusRuns(readings), (QStringList{"good", "missed", "good"}));
    for (qsizetype k = 1; k < readings.size(); ++k)
        QVERIFY(readings[k - 1].time <= readings[k].time);
    QVERIFY2(err.contains("vanished") && err.contains("the line is back after"), err.constData());
    QVERIFY2(err.contains(", 1 outage of the line, "), err.constData());
}

} // namespace

class TestLuxctlPollOutages : public QObject {
    Q_OBJECT

private slots:
    void aHungUpLineComesBackUnderItsLink()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("COM1");
        const QString log = dir.filePath("log.csv");
        Simulator first({"--baud", "0", "--link", link, "--fault", "hangup:5"});
        QProcess poll;
        StartPoll(poll, link, log);
        QVERIFY(WaitForRows(log, 15)); // 5 good, then the line is gone
        Simulator second({"--baud", "0", "--link", link});
        CheckRecovered(poll, log);
    }

    void aLinkRemovedAndMadeAgain()
    {
        // An adapter pulled and plugged in again: its device goes with its
        // udev link, and a new one appears under the same name.
        QTemporaryDir dir;
        const QString link = dir.filePath("COM3");
        const QString log = dir.filePath("log.csv");
        Simulator first({"--baud", "0"});
        Simulator second({"--baud", "0"});
        QVERIFY(QFile::link(first.device(), link));
        QProcess poll;
        StartPoll(poll, link, log);
        QVERIFY(WaitForRows(log, 5));
        first.stop();
        QVERIFY(QFile::remove(link));
        QVERIFY(WaitForRows(log, 25));
        QVERIFY(QFile::link(second.device(), link));
        CheckRecovered(poll, log);
    }

    void theServiceManagerIsTold()
    {
        // A datagram socket where systemd would listen for a Type=notify
        // service, and a watchdog asked for.
        QTemporaryDir dir;
        const QByteArray path = dir.filePath("notify").toLocal8Bit();
        const int socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        QCOMPARE(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

        Simulator sensor({"--baud", "0"});
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("NOTIFY_SOCKET", QString::fromLocal8Bit(path));
        environment.insert("WATCHDOG_USEC", "200000");
        QProcess poll;
        poll.setProcessEnvironment(environment);
        poll.start(QStringLiteral(LUXCTL_PROGRAM), On(sensor, {"poll", "--period", "100", "--count", "12"}));
        // Read as the service manager does, at once: a full socket would
        // hold the sender up.
        QStringList messages;
        const auto take = [&] {
            char buffer[4096];
            for (ssize_t n; (n = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
                messages << QString::fromUtf8(buffer, int(n));
            return poll.state() == QProcess::NotRunning;
        };
        QVERIFY(WaitUntil(take, 20000));
        take();
        ::close(socket);
        QCOMPARE(poll.exitCode(), 0);
        QCOMPARE(messages.value(0), QStringLiteral("READY=1"));
        QCOMPARE(messages.last(), QStringLiteral("STOPPING=1"));
        QVERIFY2(messages.count(QStringLiteral("WATCHDOG=1")) >= 3, qPrintable(messages.join(u'|')));
        const QRegularExpression status(QStringLiteral("^STATUS=\\d+ lux \\| \\d+ good"));
        const QStringList statuses = messages.filter(status);
        QVERIFY2(!statuses.isEmpty(), qPrintable(messages.join(u'|')));
    }
};

QTEST_GUILESS_MAIN(TestLuxctlPollOutages)
#include "test_luxctl_poll_outages.moc"
