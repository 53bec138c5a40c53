// On a terminal luxctl shows how a run goes on stderr (poll's status line,
// scan's progress bar), redrawn in place; stdout still carries the data alone.
#include "luxctl_process.h"

#include "pty_pair.h"

#include <QTest>

class TestLuxctlTerminal : public QObject {
    Q_OBJECT

private slots:
    void progressOnTheTerminalDataOnStdout_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QByteArray>("firstProgress");
        QTest::addColumn<QByteArray>("lastProgress");
        QTest::addColumn<QByteArray>("data");
        // Each reading carries the time it was taken, so only the CSV header can be expected word
        // for word, and the progress texts start after the lux value.
        QTest::newRow("poll") << QStringList{"poll", "--period", "50", "--count", "3", "--format", "csv"}
                              << QByteArray(" lux | 1 good, 0 bad, 0 missed\r")
                              << QByteArray(" lux | 3 good, 0 bad, 0 missed\r") << QByteArray("time,lux,status\n");
        // The time left is the probes still to come times the wait: three stations at 50 ms make
        // 150 ms, shown as 0.2 s, and the last one alone 50 ms, shown as 0.1 s.
        QTest::newRow("scan") << QStringList{"scan", "--bauds", "9600", "--stations", "1-3", "--timeout", "50"}
                              << QByteArray("] 9600 baud, station 1, found 0, at most 0.2 s left\r")
                              << QByteArray("] 9600 baud, station 3, found 1, at most 0.1 s left")
                              << QByteArray("station 1 at 9600 baud\n");
    }

    void progressOnTheTerminalDataOnStdout()
    {
        QFETCH(QStringList, command);
        QFETCH(QByteArray, firstProgress);
        QFETCH(QByteArray, lastProgress);
        QFETCH(QByteArray, data);
        Simulator sensor({"--baud", "0"});
        PtyPair terminal;
        QProcess process;
        // Only stderr goes to the terminal; stdout stays a pipe to QProcess, so the two streams
        // can be checked apart.
        process.setStandardErrorFile(terminal.slavePath());
        process.start(QStringLiteral(LUXCTL_PROGRAM), On(sensor, command));
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray shown = terminal.collectFor(100);

        // A carriage return and ESC [ K, which erases to the end of the line, so that a shorter
        // text leaves nothing of a longer one behind.
        QVERIFY2(shown.contains("\r\x1b[K") && shown.contains(firstProgress) && shown.contains(lastProgress), shown.constData());
        const QByteArray out = process.readAllStandardOutput();
        QVERIFY2(out.startsWith(data) && !out.contains('\r') && !out.contains('\x1b'), out.constData());
    }
};

QTEST_GUILESS_MAIN(TestLuxctlTerminal)
#include "test_luxctl_terminal.moc"
