// luxctl poll's log as a service keeps it for months: runs appended to one
// file, a file that is not a log refused, SIGHUP for logrotate, a file per
// name, and a full disk that loses rows but not the poll.
#include "luxctl_process.h"

#include "luxctl/reading.h"
#include "pty_pair.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The readings of a CSV log, or nothing when its header is missing or a
// line is not a reading.
std::optional<QList<Reading>> CsvReadings(const QString& path)
{
    const QStringList lines = FileLines(path);
    if (lines.value(0) != QLatin1String(kCsvHeader))
        return std::nullopt;
    QList<Reading> readings;
    for (const QString& line : lines.mid(1)) {
        const std::optional<Reading> reading = ReadingFromCsvRow(line);
        if (!reading)
            return std::nullopt;
        readings << *reading;
    }
    return readings;
}

// How many readings the summary line on stderr counts, -1 without one.
int SummaryCount(const QByteArray& err)
{
    const auto match = QRegularExpression(QStringLiteral("poll: (\\d+) readings? \\(")).match(QString::fromUtf8(err));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The options of unshare that give a shell a mount namespace of its own in
// which it may mount a tmpfs, or nothing when none do here.
std::optional<QStringList> MountNamespace(const QString& mountPoint)
{
    for (const QStringList& options : {QStringList{"--user", "--map-root-user", "--mount"}, QStringList{"--mount"}}) {
        const Run tried = RunProgram("unshare", options + QStringList{"sh", "-c", "mount -t tmpfs tmpfs \"$1\"", "sh",
                                                                         mountPoint});
        if (tried.exitCode == 0)
            return options;
    }
    return std::nullopt;
}

// Puts CONTROL/log.csv on a tmpfs of 64 kB and fills the rest before the
// poll starts on it, frees it once the test makes CONTROL/free, stops the poll
// once it makes CONTROL/stop, and leaves the log in CONTROL again.
constexpr char kFullDisk[] = R"(disk=$1 control=$2; shift 2
mount -t tmpfs -o size=64k tmpfs "$disk" || exit 99
cp "$control/log.csv" "$disk/"
head -c 1M /dev/zero > "$disk/filler" 2>/dev/null
"$@" &
poll=$!
await() { while [ ! -e "$control/$1" ] && kill -0 $poll 2>/dev/null; do sleep 0.05; done; }
await free
rm "$disk/filler"
await stop
kill -TERM $poll
wait $poll
status=$?
cp "$disk"/*.csv "$control/"
exit $status
)";

} // namespace

class TestLuxctlLog : public QObject {
    Q_OBJECT

private slots:
    void aSecondRunAppendsAndAFileNotALogIsRefused()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath("log.csv");
        Simulator sensor({"--baud", "0"});
        for (int run = 0; run < 2; ++run)
            QCOMPARE(Luxctl(On(sensor, {"poll", "--period", "50", "--count", "3", "--output", log})).exitCode, 0);
        const auto readings = CsvReadings(log);
        QVERIFY(readings);
        QCOMPARE(readings->size(), 6);

        const QString notes = dir.filePath("notes.csv");
        const QByteArray text = "name,phone\nAnn,123\n";
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        file.close();
        const Run refused = Luxctl(On(sensor, {"poll", "--period", "50", "--count", "3", "--output", notes}));
        QCOMPARE(refused.exitCode, 2);
        const QByteArray sentence = "luxctl: " + notes.toUtf8() + " is not a CSV log";
        QVERIFY2(refused.err.startsWith(sentence) && refused.err.count('\n') == 1, refused.err.constData());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), text);
    }

    // logrotate moves the log away and sends SIGHUP: the run goes on into a
    // new file with its header, and no reading is lost or written twice.
    void sighupReopensTheLog()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath("log.csv");
        Simulator sensor({"--baud", "0"});
        QProcess poll;
        poll.start(QStringLiteral(LUXCTL_PROGRAM), On(sensor, {"poll", "--period", "50", "--output", log}));
        QVERIFY(poll.waitForStarted());
        QVERIFY(WaitUntil([&] { return FileLines(log).size() >= 3; }, 10000));
        QVERIFY(QFile::rename(log, log + ".1"));
        for (int k = 0; k < 3; ++k) { // one may come while it waits for a reply
            const pid_t pid = pid_t(poll.processId()); // 0 once it ended: never a signal to the group
            QVERIFY2(pid > 0, "SIGHUP ended the poll");
            ::kill(pid, SIGHUP);
            QTest::qWait(30);
        }
        QVERIFY(WaitUntil([&] { return FileLines(log).size() >= 3; }, 10000));
        poll.terminate();
        QVERIFY(poll.waitForFinished(10000));
        QCOMPARE(poll.exitStatus(), QProcess::NormalExit);
        QCOMPARE(poll.exitCode(), 0);

        const auto before = CsvReadings(log + ".1");
        const auto after = CsvReadings(log);
        QVERIFY(before && after && !before->isEmpty() && !after->isEmpty());
        QCOMPARE(before->size() + after->size(), SummaryCount(poll.readAllStandardError()));
        QVERIFY(before->last().time < after->first().time);
    }

    // A name that changes every second: each reading in the file its own
    // second names, each file with its header.
    void aFilePerName()
    {
        QTemporaryDir dir;
        Simulator sensor({"--baud", "0"});
        const int count = 12;
        const Run run = Luxctl(On(sensor, {"poll", "--period", "200", "--count", QString::number(count), "--output",
                                           dir.filePath("lux-%S.csv")}));
        QCOMPARE(run.exitCode, 0);
        const QStringList files = QDir(dir.path()).entryList({"lux-*.csv"});
        QVERIFY2(files.size() >= 2, qPrintable(files.join(' ')));
        QSet<QDateTime> times;
        for (const QString& name : files) {
            const auto readings = CsvReadings(dir.filePath(name));
            QVERIFY2(readings && !readings->isEmpty(), qPrintable(name));
            for (const Reading& reading : *readings) {
                const int second = reading.time.dateTime().toLocalTime().time().second();
                QCOMPARE(QStringLiteral("lux-%1.csv").arg(second, 2, 10, QChar(u'0')), name);
                times << reading.time.dateTime();
            }
        }
        QCOMPARE(times.size(), count);
    }

    // The disk fills up under the log, within a row: the poll goes on, the
    // terminal says why the log fails and when it writes again, and the
    // summary counts the rows lost; the log holds whole rows only.
    void aFullDiskCostsRowsNotThePoll()
    {
        QTemporaryDir dir;
        const QString disk = dir.filePath("disk");
        QVERIFY(QDir().mkpath(disk));
        const std::optional<QStringList> unshare = MountNamespace(disk);
        if (!unshare)
            QSKIP("no mount namespace of the test's own with a tmpfs in it here");
        // A log that leaves less than two rows free in its last page.
        QByteArray earlier = QByteArray(kCsvHeader) + '\n';
        const Reading old{ReadingTime::from(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)), 1, Reading::Status::Good, 400};
        int earlierRows = 0;
        for (; earlier.size() < 4096 - 60; ++earlierRows)
            earlier += CsvRow(old).toUtf8() + '\n';
        QFile log(dir.filePath("log.csv"));
        QVERIFY(log.open(QIODevice::WriteOnly) && log.write(earlier) == earlier.size());
        log.close();

        Simulator sensor({"--baud", "0"});
        PtyPair terminal;
        QProcess shell;
        shell.setStandardErrorFile(terminal.slavePath());
        const QStringList poll = On(sensor, {"poll", "--period", "50", "--duration", "120", "--output",
                                             disk + "/log.csv"});
        shell.start("unshare", *unshare + QStringList{"sh", "-c", kFullDisk, "sh", disk, dir.path(), LUXCTL_PROGRAM}
                                   + poll);
        QByteArray shown;
        const auto showing = [&](const char* text) {
            return WaitUntil([&] { return (shown += terminal.readAvailable()).contains(text); }, 20000);
        };
        QVERIFY2(showing("luxctl: cannot write the log " + disk.toUtf8() + "/log.csv (No space left on device); "),
                 shown.constData());
        QVERIFY2(showing(" | log failing: No space left on device"), shown.constData());
        QFile(dir.filePath("free")).open(QIODevice::WriteOnly);
        QVERIFY2(showing("luxctl: the log " + disk.toUtf8() + "/log.csv is written again.\n"), shown.constData());
        QFile(dir.filePath("stop")).open(QIODevice::WriteOnly);
        QVERIFY(shell.waitForFinished(20000));
        QCOMPARE(shell.exitCode(), 0);
        shown += terminal.collectFor(100);

        const auto match = QRegularExpression(QStringLiteral("poll: (\\d+) readings \\(.*; (\\d+) rows? not written "
                                                             "to the log\\n"))
                               .match(QString::fromUtf8(shown));
        QVERIFY2(match.hasMatch(), shown.constData());
        const auto readings = CsvReadings(dir.filePath("log.csv"));
        QVERIFY(readings);
        QVERIFY(match.captured(2).toInt() > 0);
        QCOMPARE(readings->size() - earlierRows + match.captured(2).toInt(), match.captured(1).toInt());
    }
};

QTEST_GUILESS_MAIN(TestLuxctlLog)
#include "test_luxctl_log.moc"
