// luxctl scan against luxsim: a sensor at an unknown rate and station, and
// several sensors on one line.
#include "luxctl_process.h"

#include <QTest>

class TestLuxctlScan : public QObject {
    Q_OBJECT

private slots:
    void findsASensorAtAnotherRateAndStation()
    {
        Simulator sensor({"--baud", "19200", "--address", "9"});
        const Run run = Luxctl({"scan", "--port", sensor.device(), "--timeout", "150"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines(), QStringList{"station 9 at 19200 baud"});
        QVERIFY(run.err.isEmpty()); // no progress bar off a terminal
    }

    void theDefaultWaitHoldsAProbeAtTheSlowestRate()
    {
        // At 1200 baud a probe and its reply take 183 ms on the wire, the
        // simulator emulating it; the default wait, shorter than the old
        // 500 ms (see luxctl_bench), still holds them.
        Simulator sensor({"--baud", "1200", "--address", "9"});
        const Run run = Luxctl({"scan", "--port", sensor.device(), "--bauds", "1200", "--stations", "8-9"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines(), QStringList{"station 9 at 1200 baud"});
    }

    void nothingAnswers()
    {
        Simulator sensor({"--baud", "2400"});
        const Run run = Luxctl({"scan", "--port", sensor.device(), "--bauds", "9600,19200", "--timeout", "100"});
        QCOMPARE(run.exitCode, 4);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains("no sensor answered"), run.err.constData());
    }

    void severalSensorsOnOneLine()
    {
        Simulator sensors({"--baud", "9600", "--address", "3", "--address", "5"});
        const Run crowded = Luxctl({"scan", "--port", sensors.device(), "--bauds", "9600", "--timeout", "150"});
        QCOMPARE(crowded.exitCode, 1);
        QVERIFY(crowded.out.isEmpty());
        QVERIFY2(crowded.err.contains("more than one sensor answered the address read at 9600 baud") &&
                     crowded.err.contains("'luxctl scan --bauds 9600 --stations 1-247', which takes 38 s at most"),
                 crowded.err.constData());

        const QStringList stationScan{"scan", "--port", sensors.device(), "--bauds", "9600", "--stations", "1-6",
                                      "--timeout", "100", "--format", "csv"};
        const Run each = Luxctl(stationScan);
        QCOMPARE(each.exitCode, 0);
        QCOMPARE(each.lines(), (QStringList{"station,baud", "3,9600", "5,9600"}));
        QCOMPARE(Luxctl(stationScan + QStringList{"--first"}).lines(), (QStringList{"station,baud", "3,9600"}));
    }
};

QTEST_GUILESS_MAIN(TestLuxctlScan)
#include "test_luxctl_scan.moc"
