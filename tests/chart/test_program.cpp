// luxctl-chart as a user runs it: a picture and a silent exit 0, or one
// sentence on stderr, exit 2 and nothing written.
#include "log_file.h"
#include "processes.h"

#include <QImage>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime kStart = QDateTime::fromString("2026-06-01T12:00:00.000+02:00", Qt::ISODateWithMs);

// Runs the program as from a shell without a screen: no platform chosen.
Run RunChart(const QStringList& arguments, const QString& workingDirectory = {})
{
    // Works on a copy, so the test's own environment keeps its values. With these variables gone
    // the program has to draw without being told of a display or a Qt platform.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("DISPLAY");
    environment.remove("XDG_RUNTIME_DIR");
    return RunProgram(LUXCTL_CHART_PROGRAM, arguments, environment, workingDirectory, 60'000);
}

} // namespace

// The tests share one good log, written once before them. Pictures go to dir_, while each badInput
// row also gets a working folder of its own.
class TestChartProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void drawsAndSaysNothing();
    void helpAndVersion();
    void badInput_data();
    void badInput();

private:
    QTemporaryDir dir_;
    QString goodLog_;
};

void TestChartProgram::initTestCase()
{
    // 120 readings 500 ms apart run from 12:00:00 to 12:00:59.5. Every tenth is bad, and the good
    // ones rise from 300 to 418 lux.
    goodLog_ = WriteLog(dir_, "good.csv", kStart, 120, 500, [](qint64 index) {
        return index % 10 == 9 ? Failed(Reading::Status::Bad) : Good(std::uint16_t(300 + index));
    });
    // WriteLog returns an empty path if it cannot open the file. A failure here makes Qt Test skip
    // the other tests, which would have no log to draw.
    QVERIFY(!goodLog_.isEmpty());
}

void TestChartProgram::drawsAndSaysNothing()
{
    for (const QString name : {"drawn.png", "drawn.svg"}) {
        const QString picture = dir_.filePath(name);
        const Run run = RunChart({goodLog_, "-o", picture, "--title", "Desk lamp", "--size", "640x360"});
        // Comparing stderr first makes a failed run show the program's own sentence, not just its
        // exit code.
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(run.exitCode, 0);
        // Reading the size back also proves that the file parses: a picture that cannot be loaded
        // has no size of 640x360.
        const QSize size = name.endsWith(".svg") ? QSvgRenderer(picture).viewBox().size() : QImage(picture).size();
        QCOMPARE(size, QSize(640, 360));
    }
}

void TestChartProgram::helpAndVersion()
{
    const Run help = RunChart({"--help"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains("--from <TIME>"));
    QVERIFY(help.out.startsWith("Usage: luxctl-chart LOG.csv -o FILE.png|svg"));
    QVERIFY(help.out.contains("Exit status:\n  0  the picture was written"));
    const Run version = RunChart({"--version"});
    QCOMPARE(version.exitCode, 0);
    // Only the prefix is compared, so a new version number does not break the test.
    QVERIFY(version.out.startsWith("luxctl-chart "));
}

void TestChartProgram::badInput_data()
{
    QTest::addColumn<QStringList>("arguments"); // BAD is the log below, GOOD a good one, OUT the picture
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("message");       // a part of the sentence on stderr

    // BAD, GOOD and OUT are placeholders, because the work folder exists only once badInput runs;
    // it replaces them with real paths.
    const QStringList bad{"BAD", "-o", "OUT"};
    const QByteArray header = QByteArray(kCsvHeader) + '\n';
    const QByteArray good = "2026-06-01T12:00:00.000+02:00,5,good\n";
    const QByteArray missed = "2026-06-01T12:00:01.000+02:00,,missed\n";
    QTest::newRow("not a log") << bad << QByteArray("hello\nworld\n") << "is not a log of luxctl poll";
    QTest::newRow("an empty file") << bad << QByteArray() << "is not a log of luxctl poll";
    QTest::newRow("a row that is no reading")
        << bad << header + good + "2026-06-01T12:00:01.000+02:00;5;good\n" + good << "line 3 is not a reading";
    QTest::newRow("no good reading") << bad << header + missed + missed << "has no good reading; draw a log";
    QTest::newRow("only a header") << bad << header << "has no good reading; draw a log";
    // The good log ends before 12:01, so a span from 13:00 holds none of its readings.
    QTest::newRow("no good reading in the span")
        << QStringList{"GOOD", "-o", "OUT", "--from", "2026-06-01T13:00:00+02:00"} << QByteArray()
        << " on; widen --from and --to";
    QTest::newRow("a log that is not there") << QStringList{"missing.csv", "-o", "OUT"} << QByteArray()
                                             << "cannot read missing.csv";
    QTest::newRow("no log") << QStringList{"-o", "OUT"} << QByteArray() << "give one log to draw; see 'luxctl-chart --help'";
    QTest::newRow("two logs") << QStringList{"GOOD", "GOOD", "-o", "OUT"} << QByteArray() << "give one log to draw; see 'luxctl-chart --help'";
    // The path is relative and its folders do not exist in the fresh work folder, so the picture
    // cannot be created.
    QTest::newRow("unwritable output") << QStringList{"GOOD", "-o", "no/such/folder/chart.png"} << QByteArray()
                                       << "cannot write no/such/folder/chart.png";
    QTest::newRow("neither png nor svg") << QStringList{"GOOD", "-o", "chart.jpg"} << QByteArray()
                                         << "give a name ending in .png or .svg";
    QTest::newRow("no output") << QStringList{"GOOD"} << QByteArray() << "give the picture to write";
    QTest::newRow("size too small") << QStringList{"GOOD", "-o", "OUT", "--size", "100x50"} << QByteArray()
                                    << "--size 100x50 is not WxH";
    QTest::newRow("size not a size") << QStringList{"GOOD", "-o", "OUT", "--size", "large"} << QByteArray()
                                     << "--size large is not WxH";
    QTest::newRow("time not a time") << QStringList{"GOOD", "-o", "OUT", "--to", "noon"} << QByteArray()
                                     << "--to noon is not an ISO 8601 time";
    QTest::newRow("from after to")
        << QStringList{"GOOD", "-o", "OUT", "--from", "2026-06-01T13:00:00+02:00", "--to", "2026-06-01T12:00:00+02:00"}
        << QByteArray() << "--from must be earlier than --to";
    QTest::newRow("unknown option") << QStringList{"GOOD", "-o", "OUT", "--colour", "red"} << QByteArray()
                                    << "unknown option '--colour'; see 'luxctl-chart --help'";
}

void TestChartProgram::badInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, log);
    QFETCH(QString, message);

    // Relative paths resolve in an empty folder, which must stay empty.
    QTemporaryDir workDir;
    // Written for every row, even where no argument names BAD, so that the folder listing at the
    // end is the same for all.
    QFile badLog(workDir.filePath("bad.csv"));
    QVERIFY(badLog.open(QIODevice::WriteOnly));
    badLog.write(log);
    badLog.close();
    const QString picture = dir_.filePath("refused.png");
    // The anchors limit each replacement to a whole argument; a longer one that merely contains
    // the word stays as it is.
    arguments.replaceInStrings(QRegularExpression("^BAD$"), badLog.fileName());
    arguments.replaceInStrings(QRegularExpression("^GOOD$"), goodLog_);
    arguments.replaceInStrings(QRegularExpression("^OUT$"), picture);

    const Run run = RunChart(arguments, workDir.path());

    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    // Together these allow exactly one line: the only newline is the one after the closing full
    // stop.
    QVERIFY2(run.err.startsWith("luxctl-chart: ") && run.err.endsWith(".\n") && run.err.count('\n') == 1,
             run.err.constData());
    QVERIFY2(run.err.contains(message.toUtf8()), run.err.constData());
    // All rows share this picture path, so a file wrongly left by one row would fail the later
    // ones as well.
    QVERIFY(!QFile::exists(picture));
    // Catches output under a relative name too, such as chart.jpg or a folder made for
    // no/such/folder.
    QCOMPARE(QDir(workDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"bad.csv"});
}

QTEST_MAIN(TestChartProgram)
#include "test_program.moc"
