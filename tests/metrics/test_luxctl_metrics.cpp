// luxctl poll --metrics as a whole program on luxsim's line, scraped every
// second by a real Prometheus: what Prometheus stores is what the poll
// logged, and promtool takes the endpoint's text.
#include "http_client.h"
#include "luxctl_process.h"
#include "test_prometheus.h"

#include "loopback.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

constexpr int kReadings = 20;

// The body of GET /metrics at the port.
QByteArray Scrape(quint16 port)
{
    return HttpExchange(port, GetRequest("/metrics")).body;
}

} // namespace

class TestLuxctlMetrics : public QObject {
    Q_OBJECT

    QTemporaryDir directory_;

private slots:
    // The poll takes its readings, then waits for a broker that is not
    // there while it drains: its figures stand still, served all the while,
    // for Prometheus to scrape and the test to compare with the log.
    void prometheusScrapesWhatThePollLogged()
    {
        Simulator sensor({"--baud", "9600", "--fault", "badcrc", "--fault-every", "3"});
        const quint16 port = FreeLoopbackPort();
        const QString log = directory_.filePath("readings.csv");
        ChildProcess poller;
        poller.start(LUXCTL_PROGRAM,
                     On(sensor, {"poll", "--period", "100", "--count", QString::number(kReadings), "--output", log,
                                 "--metrics", QString::number(port), "--mqtt",
                                 QStringLiteral("mqtt://127.0.0.1:%1").arg(FreeLoopbackPort()), "--drain", "120"}));
        TestPrometheus prometheus(port);
        QVERIFY(prometheus.start());
        QVERIFY(WaitUntil([&] { return FileLines(log).size() == 1 + kReadings; }, 20000));

        int good = 0, bad = 0, lastLux = -1;
        for (const QString& row : FileLines(log).mid(1)) {
            const QStringList fields = row.split(u',');
            if (fields[2] == u"good") {
                ++good;
                lastLux = fields[1].toInt();
            } else {
                ++bad;
            }
        }
        QCOMPARE(bad, kReadings / 3);
        const auto stored = [&](const QString& expression) { return prometheus.value(expression); };
        QVERIFY2(WaitUntil([&] { return stored("sum(luxctl_readings_total)") == kReadings; }, 20000),
                 "Prometheus did not scrape the poll's last figures");
        QCOMPARE(stored("up{job=\"luxctl\"}"), 1.0);
        QCOMPARE(stored("luxctl_illuminance_lux{station=\"1\"}"), double(lastLux));
        QCOMPARE(stored("luxctl_readings_total{status=\"good\"}"), double(good));
        QCOMPARE(stored("luxctl_readings_total{status=\"bad\"}"), double(bad));
        QCOMPARE(stored("luxctl_readings_total{status=\"missed\"}"), 0.0);
        QCOMPARE(stored("luxctl_request_round_trip_seconds_count"), double(kReadings));
        QCOMPARE(stored("luxctl_line_up"), 1.0);
        QCOMPARE(stored("luxctl_broker_connected"), 0.0);
        QCOMPARE(stored("luxctl_broker_queued_readings"), double(kReadings));
        // At 9600 baud luxsim's replies take their wire time and a little more: not in the first bucket, all by the fifth.
        const double p99 = stored("histogram_quantile(0.99, luxctl_request_round_trip_seconds_bucket)");
        QVERIFY2(p99 > 0.0156 && p99 < 0.08, qPrintable(QString::number(p99)));

        QProcess promtool;
        promtool.start("promtool", {"check", "metrics"});
        promtool.write(Scrape(port));
        promtool.closeWriteChannel();
        QVERIFY(promtool.waitForFinished(20000));
        QCOMPARE(promtool.readAllStandardError() + promtool.readAllStandardOutput(), QByteArray());
        QCOMPARE(promtool.exitCode(), 0);
    }

    // The sensor's adapter pulled after five replies: the line is down, the
    // ticks count as missed, and the last good value goes with its time.
    void aLineThatGoesDownShowsAsDownAndItsValueStale()
    {
        Simulator sensor({"--baud", "9600", "--fault", "hangup:5"});
        const quint16 port = FreeLoopbackPort();
        ChildProcess poller;
        poller.start(LUXCTL_PROGRAM, On(sensor, {"poll", "--period", "100", "--duration", "30", "--metrics",
                                                 QString::number(port), "--output", directory_.filePath("down.csv")}));
        QByteArray text;
        QVERIFY(WaitUntil([&] { return (text = Scrape(port)).contains("\nluxctl_line_up 0\n")
                                       && !text.contains("status=\"missed\"} 0\n"); }, 10000));
        QVERIFY2(text.contains("luxctl_readings_total{station=\"1\",status=\"good\"} 5\n"), text.constData());
        const QRegularExpression stale(QStringLiteral("\nluxctl_illuminance_lux\\{station=\"1\"\\} \\d+ (\\d+)\n"));
        const QRegularExpressionMatch value = stale.match(QString::fromUtf8(text));
        QVERIFY2(value.hasMatch(), text.constData());
        const QRegularExpression lastGood(
            QStringLiteral("\nluxctl_last_good_reading_timestamp_seconds\\{station=\"1\"\\} ([0-9.]+)\n"));
        QCOMPARE(value.captured(1).toLongLong(),
                 qRound64(lastGood.match(QString::fromUtf8(text)).captured(1).toDouble() * 1000));
    }

    void aBadAddressIsRefused()
    {
        Simulator sensor({"--baud", "9600"});
        const Run run = Luxctl(On(sensor, {"poll", "--count", "1", "--metrics", "metrics.plant:9464"}));
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.startsWith("luxctl: --metrics takes HOST:PORT"), run.err.constData());
        QCOMPARE(run.out, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestLuxctlMetrics)
#include "test_luxctl_metrics.moc"
