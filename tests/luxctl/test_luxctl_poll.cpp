// luxctl poll against luxsim: the log in each format read back, ticks kept
// from the start, missed replies never retried, and a run cut short by a
// signal keeping every row written.
#include "luxctl_process.h"

#include "luxctl/reading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

namespace {

// Fields are optional so that a missing value differs from a zero. An empty Row has no status and
// so equals none of those the tests expect.
struct Row {
    QDateTime time;
    std::optional<int> lux;
    std::optional<Reading::Status> status;
};

// The rows of a CSV log, after checking its header; a row that is not one
// of a reading is an empty Row.
QList<Row> CsvRows(const QStringList& lines)
{
    QList<Row> rows;
    // A wrong header gives no rows at all, which the callers catch when they compare the number of
    // rows. value(0) is an empty string when there are no lines, where indexing would be out of
    // range.
    if (lines.value(0) != QLatin1String(kCsvHeader))
        return rows;
    for (const QString& line : lines.mid(1)) {
        const std::optional<Reading> reading = ReadingFromCsvRow(line);
        // A line that does not parse still adds a Row, so the count matches the lines of the log
        // and a broken line shows up in the check of its status.
        rows << (reading ? Row{reading->time.dateTime(), reading->lux, reading->status} : Row{});
    }
    return rows;
}

// The CLOCK_MONOTONIC times, in ms, at which luxsim read each request.
QList<double> RequestTimes(const QString& log)
{
    QList<double> times;
    // The first field of each line is in nanoseconds, and dividing by 1e6 gives milliseconds:
    // 5000000 becomes 5.0.
    for (const QString& line : FileLines(log))
        times << line.section(u' ', 0, 0).toLongLong() / 1e6;
    return times;
}

} // namespace

class TestLuxctlPoll : public QObject {
    Q_OBJECT

private slots:
    void csvReadBack()
    {
        Simulator sensor({"--baud", "9600"});
        const Run run = Luxctl(On(sensor, {"poll", "--period", "50", "--count", "5", "--format", "csv"}));
        QCOMPARE(run.exitCode, 0);
        const QList<Row> rows = CsvRows(run.lines());
        QCOMPARE(rows.size(), 5);
        for (const Row& row : rows) {
            QVERIFY(row.time.isValid());
            QCOMPARE(row.status, Reading::Status::Good);
            QVERIFY(row.lux && *row.lux > 0);
        }
        // Five readings span four periods, 4 * 50 = 200 ms; 5 ms are let off for jitter between
        // the first stamp and the last.
        QVERIFY(rows.first().time.msecsTo(rows.last().time) >= 4 * 50 - 5);
        // The summary goes to standard error, which keeps the CSV on standard output fit to parse.
        // "5\d ms" lets the measured period be 50 to 59 ms, and either ending may follow,
        // depending on how near it came to the one set.
        QVERIFY2(QRegularExpression("^poll: 5 readings \\(5 good, 0 bad, 0 missed\\), one every 5\\d ms, "
                                    "\\d+\\.\\d\\d a second, (as set|against 50 ms set)\n$")
                     .match(QString::fromUtf8(run.err))
                     .hasMatch(),
                 run.err.constData());
    }

    void jsonReadBack()
    {
        // Every second reply has its CRC spoiled, so four ticks give good, bad, good, bad. The run
        // still exits with 0, because some of its readings were good.
        Simulator sensor({"--baud", "0", "--fault", "badcrc", "--fault-every", "2"});
        const Run run = Luxctl(On(sensor, {"poll", "--period", "50", "--count", "4", "--format", "json", "--station", "1"}));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines().size(), 4);
        QStringList statuses;
        for (const QString& line : run.lines()) {
            // Each line is a JSON document of its own. One that does not parse gives an empty
            // object, whose time is then invalid and fails the next check.
            const QJsonObject reading = QJsonDocument::fromJson(line.toUtf8()).object();
            QVERIFY(QDateTime::fromString(reading.value("time").toString(), Qt::ISODateWithMs).isValid());
            QCOMPARE(reading.value("station").toInt(), 1);
            // The lux key is left out of a reading that is not good, so a reader never finds a
            // made-up number there.
            QCOMPARE(reading.contains("lux"), reading.value("status") == QLatin1String("good"));
            statuses << reading.value("status").toString();
        }
        QCOMPARE(statuses, (QStringList{"good", "bad", "good", "bad"}));
    }

    void textToAFile()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath("log.txt");
        Simulator sensor({"--baud", "0"});
        const Run run = Luxctl(On(sensor, {"poll", "--period", "50", "--count", "2", "--output", log}));
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.isEmpty());
        const QStringList lines = FileLines(log);
        // Two readings, two lines: the text format has no header, unlike CSV.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].endsWith(" lux"), qPrintable(lines[0]));
    }

    // Replies 30 ms late do not stretch a 50 ms period; replies later than
    // the timeout are missed, and never asked for again.
    void ticksKeptFromTheStart_data()
    {
        QTest::addColumn<QString>("timeoutMs");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("exitCode");
        // Against replies 30 ms late, a timeout of 500 ms lets each one in and 20 ms lets none in.
        // With not one good reading the run exits with 4.
        QTest::newRow("late but in time") << "500" << "good" << 0;
        QTest::newRow("later than the timeout") << "20" << "missed" << 4;
    }

    void ticksKeptFromTheStart()
    {
        QFETCH(QString, timeoutMs);
        QFETCH(QString, status);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        const QString requests = dir.filePath("requests");
        // The times come from luxsim's own log of requests, so the period is measured at the
        // sensor's end and not from the stamps luxctl writes about itself.
        Simulator sensor({"--baud", "0", "--fault", "delay:30", "--log-requests", requests});
        const int count = 10;
        const Run run = Luxctl(On(sensor, {"poll", "--period", "50", "--count", QString::number(count), "--format", "csv", "--timeout", timeoutMs}));
        QCOMPARE(run.exitCode, exitCode);
        const QList<Row> rows = CsvRows(run.lines());
        QCOMPARE(rows.size(), count);
        for (const Row& row : rows)
            QCOMPARE(row.status, StatusNamed(status));

        QTest::qWait(100); // the last request reaches the log
        const QList<double> times = RequestTimes(requests);
        // One request for each tick: a single retry after a missed reply would make eleven.
        QCOMPARE(times.size(), count);
        // Ten requests have nine gaps: 450 ms from first to last gives 50. Were each period
        // counted from the end of the reply, the mean would be near 80, far outside the 48 to 52
        // allowed.
        const double meanPeriod = (times.last() - times.first()) / (count - 1);
        QVERIFY2(meanPeriod > 48 && meanPeriod < 52, qPrintable(QString::number(meanPeriod)));
    }

    void aSignalEndsTheRunWithItsSummary()
    {
        Simulator sensor({"--baud", "0"});
        QProcess poll;
        // Without --count the poll runs until it is told to stop, so the test holds the process
        // itself in order to signal it midway.
        poll.start(QStringLiteral(LUXCTL_PROGRAM), On(sensor, {"poll", "--period", "50", "--format", "csv"}));
        QVERIFY(poll.waitForStarted());
        QByteArray out;
        // The macro tries the expression again and again, and each try adds what has come since,
        // so no output is lost. Three line ends are the header and two rows, which is why at least
        // two rows are asked for below.
        QTRY_VERIFY_WITH_TIMEOUT((out += poll.readAllStandardOutput()).count('\n') >= 3, 5000);
        poll.terminate();
        QVERIFY(poll.waitForFinished(3000));
        // terminate() sends SIGTERM, which by default kills a process and would show as a crash. A
        // normal exit means that luxctl caught the signal and ended by itself.
        QCOMPARE(poll.exitStatus(), QProcess::NormalExit);
        QCOMPARE(poll.exitCode(), 0);
        out += poll.readAllStandardOutput();
        // What was written after the last read is added first; a line end at the very end shows
        // that no row was cut in half.
        QVERIFY(out.endsWith('\n'));
        QVERIFY(CsvRows(QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts)).size() >= 2);
        const QByteArray err = poll.readAllStandardError();
        QVERIFY2(err.startsWith("poll: ") && err.contains(" good, 0 bad, 0 missed"), err.constData());
    }

    void aPollDrawsItsChart()
    {
        // A log named .csv is CSV without --format, and the chart is drawn
        // from it once the run ends; luxctl chart passes luxctl-chart's verdict on.
        QTemporaryDir dir;
        const QString log = dir.filePath("log.csv");
        const QString picture = dir.filePath("log.png");
        Simulator sensor({"--baud", "0"});
        const Run poll = Luxctl(On(sensor, {"poll", "--period", "50", "--count", "5", "--output", log, "--chart", picture}));
        QCOMPARE(poll.exitCode, 0);
        QCOMPARE(CsvRows(FileLines(log)).size(), 5);
        QFile png(picture);
        // These eight bytes are the signature that opens every PNG file, so the picture is known
        // by its content and not by its name.
        QVERIFY(png.open(QIODevice::ReadOnly) && png.read(8) == "\x89PNG\r\n\x1a\n");

        const Run again = Luxctl({"chart", log, "-o", dir.filePath("again.svg")});
        QCOMPARE(again.exitCode, 0);
        QVERIFY(QFile::exists(dir.filePath("again.svg")));
        // The picture just drawn serves as a file that is surely no log. The refusal must come
        // before the output is made, so no bad.png may be left behind.
        const Run notALog = Luxctl({"chart", picture, "-o", dir.filePath("bad.png")});
        QCOMPARE(notALog.exitCode, 2);
        QVERIFY(!QFile::exists(dir.filePath("bad.png")));
        QVERIFY2(notALog.err.startsWith("luxctl: " + picture.toUtf8() + " is not a log"), notALog.err.constData());
        // Named as the user called it, with no path.
        QVERIFY(Luxctl({"chart", "--help"}).out.startsWith("Usage: luxctl chart LOG.csv -o FILE.png|svg"));
    }

    void aChartFromATemporaryLogIsTitledAfterWhereTheReadingsWent_data()
    {
        QTest::addColumn<QStringList>("output");
        QTest::addColumn<QString>("port"); // "" for the terminal's path
        // The terminal's path is known only once luxsim runs, after the rows are built, so an
        // empty title stands for it and is filled in by the test.
        QTest::addColumn<QString>("title"); // "" for that path
        QTest::newRow("no output: the port") << QStringList{} << QString() << QString();
        QTest::newRow("no output: a COM number") << QStringList{} << "3" << "COM3";
        QTest::newRow("a log in JSON") << QStringList{"--output", "lux.json"} << QString() << "lux.json";
        // The pattern itself is the title, with %H left as it is, since the readings may be spread
        // over several files.
        QTest::newRow("a log that rotates") << QStringList{"--output", "lux-%H.csv"} << QString() << "lux-%H.csv";
    }

    void aChartFromATemporaryLogIsTitledAfterWhereTheReadingsWent()
    {
        QFETCH(QStringList, output);
        QFETCH(QString, port);
        QFETCH(QString, title);
        QTemporaryDir dir;
        // Only the file name is moved into the temporary folder; "--output" stays as it is. The
        // titles expected are bare names, so the chart must leave the folder out.
        for (QString& each : output)
            if (each.startsWith("lux"))
                each = dir.filePath(each);
        const QString picture = dir.filePath("lux.svg");
        Simulator sensor({"--baud", "0", "--link", dir.filePath("COM3")});
        // A copy of luxctl in a program folder of its own, where port 3 is
        // the link COM3 beside it.
        const QString luxctl = dir.filePath("luxctl");
        QVERIFY(QFile::copy(QStringLiteral(LUXCTL_PROGRAM), luxctl));
        // The copy stands alone in its folder, so the chart program is linked in beside it.
        QVERIFY(QFile::link(QFileInfo(QStringLiteral(LUXCTL_PROGRAM)).dir().filePath("luxctl-chart"),
                            dir.filePath("luxctl-chart")));
        const Run poll = RunProgram(luxctl, QStringList{"poll", "--port", port.isEmpty() ? sensor.device() : port,
                                                        "--period", "50", "--count", "3", "--chart", picture}
                                                + output);
        QCOMPARE(poll.exitCode, 0);
        const QByteArray svg = FileLines(picture).join(u'\n').toUtf8();
        const QString expected = title.isEmpty() ? sensor.device() : title;
        // The title must be the whole text of an element, hence the > and <; a path that merely
        // contained it would not pass. It is escaped because SVG is XML.
        QVERIFY2(svg.contains(">" + expected.toHtmlEscaped().toUtf8() + "<"), qPrintable(expected));
    }

    void aChartThatCannotBeDrawnIsRefusedBeforeTheRun()
    {
        QTemporaryDir dir;
        Simulator sensor({"--baud", "0"});
        // Two reasons for refusal: a format that is neither PNG nor SVG, and a folder that does
        // not exist.
        for (const QString& picture : {dir.filePath("log.jpg"), dir.filePath("gone/log.png")}) {
            // A hundred ticks at 50 ms would take about 5 s, so a refusal left to the end would
            // have printed readings first.
            const Run poll = Luxctl(On(sensor, {"poll", "--period", "50", "--count", "100", "--chart", picture}));
            QCOMPARE(poll.exitCode, 2);
            QVERIFY2(poll.out.isEmpty(), poll.out.constData()); // not one reading taken
            QVERIFY2(poll.err.startsWith("luxctl: --chart: "), poll.err.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestLuxctlPoll)
#include "test_luxctl_poll.moc"
