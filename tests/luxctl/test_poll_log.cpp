// The poll's log on its own: appended to and never replaced, a file that is
// not a log refused untouched, a new file whenever the pattern gives another
// name, and a log that cannot be written counted and resumed.
#include "luxctl/failure.h"
#include "luxctl/poll_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

Reading GoodAt(const QDateTime& time, std::uint16_t lux)
{
    return Reading{ReadingTime::from(time), 1, Reading::Status::Good, lux};
}

// Local time, as QDateTime takes it when no zone is given, so that %H%M in a file name gives 1200
// in whatever zone the test runs.
const QDateTime kNoon(QDate(2026, 3, 14), QTime(12, 0, 0));

// The expected row comes from the same ReadingLine that formats readings, so these tests check
// which rows land where, not how a row is spelt. The line end is added here.
QByteArray Row(Format format, const Reading& reading) { return ReadingLine(format, reading).toUtf8() + '\n'; }

// A file that cannot be opened gives the same empty bytes as an empty one, so a comparison proves
// that the file exists only when it expects some content.
QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held. The bytes are flushed when the QFile goes out of scope, so they are
// on disk before a log opens the path. A failing QVERIFY returns from this helper only; the
// calling test runs on, already marked as failed.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const QByteArray kHeader = QByteArray(kCsvHeader) + '\n';

} // namespace

class TestPollLog : public QObject {
    Q_OBJECT

private slots:
    // What the file holds after one more row: the header only when it was new
    // or empty, a last line that a crash cut short taken out first (and the
    // journal told).
    void appendsToWhatIsThere_data()
    {
        const Reading earlier = GoodAt(kNoon.addSecs(-60), 400);
        const QByteArray csvRow = Row(Format::Csv, earlier);
        const QByteArray jsonRow = Row(Format::Json, earlier);
        QTest::addColumn<Format>("format");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("expectedStart");
        QTest::addColumn<int>("bytesTakenOut");
        QTest::newRow("csv, a new file") << Format::Csv << false << QByteArray() << kHeader << 0;
        QTest::newRow("csv, an empty file") << Format::Csv << true << QByteArray() << kHeader << 0;
        QTest::newRow("csv, a log") << Format::Csv << true << kHeader + csvRow << kHeader + csvRow << 0;
        // The cut row has 26 bytes: 24 for the time up to its Z, the comma and the digit 4. They
        // go, and the file ends after the last whole row.
        QTest::newRow("csv, a row cut by a crash")
            << Format::Csv << true << kHeader + csvRow + "2026-03-14T11:59:00.000Z,4" << kHeader + csvRow << 26;
        // Nothing is missing here but the line end, so it is supplied and no bytes are taken out;
        // the journal hears nothing.
        QTest::newRow("csv, the header without its line end")
            << Format::Csv << true << QByteArray(kCsvHeader) << kHeader << 0;
        QTest::newRow("json, a new file") << Format::Json << false << QByteArray() << QByteArray() << 0;
        QTest::newRow("json, a log with a cut row") << Format::Json << true << jsonRow + "{\"lux\":4" << jsonRow << 8;
        // A last line without its end is not always a cut one: this object is complete, so the
        // reading is kept and its line ended. Compare the row above, where 8 bytes of an
        // unfinished object are dropped.
        QTest::newRow("json, one reading without its line end")
            << Format::Json << true << jsonRow.chopped(1) << jsonRow << 0;
        const QByteArray textRow = Row(Format::Text, earlier);
        QTest::newRow("text, a log") << Format::Text << true << textRow << textRow << 0;
    }

    void appendsToWhatIsThere()
    {
        QFETCH(Format, format);
        QFETCH(bool, exists);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, expectedStart);
        QFETCH(int, bytesTakenOut);
        QTemporaryDir dir;
        const QString path = dir.filePath("readings.log");
        if (exists)
            Write(path, before);
        const Reading reading = GoodAt(kNoon, 523);
        QStringList notices;
        {
            // The inner scope destroys the log before the file is read back. Notices are gathered
            // from the constructor and from take() alike, so the test does not care which of them
            // repairs the last line.
            PollLog log(path, format, [&notices](const QString& sentence) { notices << sentence; });
            log.take(reading);
            QVERIFY(!log.failing());
        }
        QCOMPARE(Contents(path), expectedStart + Row(format, reading));
        const QStringList expected{QStringLiteral("the log %1 ended in a line cut short (%2 bytes), "
                                                  "which was taken out so that the log holds whole lines only.")
                                       .arg(path)
                                       .arg(bytesTakenOut)};
        // The sentence is built for each row of the table but expected only where bytes were taken
        // out; otherwise a single notice of any kind fails the comparison.
        QCOMPARE(notices, bytesTakenOut > 0 ? expected : QStringList());
    }

    void refusesAFileThatIsNotALog_data()
    {
        QTest::addColumn<Format>("format");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("csv, some other file") << Format::Csv << QByteArray("hello\n");
        QTest::newRow("csv, a json log") << Format::Csv << Row(Format::Json, GoodAt(kNoon, 5));
        // Part of a header is not enough to know a log by, whereas the whole header lacking only
        // its line end is accepted in the table above.
        QTest::newRow("csv, the header cut") << Format::Csv << QByteArray("time,lu");
        QTest::newRow("json, a csv log") << Format::Json << kHeader;
        // Valid JSON is not enough either: the object must look like a reading, and one with a lux
        // member alone does not.
        QTest::newRow("json, an object not a reading") << Format::Json << QByteArray("{\"lux\":5}\n");
        QTest::newRow("text, a csv log") << Format::Text << kHeader + Row(Format::Csv, GoodAt(kNoon, 5));
    }

    void refusesAFileThatIsNotALog()
    {
        QFETCH(Format, format);
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString path = dir.filePath("readings.log");
        Write(path, contents);
        try {
            // The refusal has to come from the constructor, before any reading is taken; no call
            // to take() follows.
            PollLog log(path, format, [](const QString&) {});
            QFAIL("the file was taken as a log");
        } catch (const Failure& failure) {
            QCOMPARE(failure.code, kBadUsage);
            QVERIFY2(failure.sentence.startsWith(path + " is not a "), qPrintable(failure.sentence));
        }
        // Checked after the exception, since a refused file must keep its bytes: neither a header
        // nor a repaired line end may have been written to it.
        QCOMPARE(Contents(path), contents);
    }

    // A row goes to the file its own local time names, each file with its
    // header; a file that is there is appended to.
    void aNewFileWheneverTheNameChanges()
    {
        QTemporaryDir dir;
        const QString pattern = dir.filePath("lux-%H%M.csv");
        const QString atNoon = dir.filePath("lux-1200.csv");
        // The first file exists already and holds just the header, so a second header in it would
        // show up in the comparison below.
        Write(atNoon, kHeader);
        // The offsets straddle the minute: 59 s is still 12:00, 60 s is exactly 12:01, and 130 s
        // is 12:02:10. The name therefore follows each reading's own time, not the clock at the
        // time of the test.
        const QList<Reading> readings{GoodAt(kNoon, 1), GoodAt(kNoon.addSecs(59), 2), GoodAt(kNoon.addSecs(60), 3),
                                      GoodAt(kNoon.addSecs(130), 4)};
        // Changing files is ordinary work and not worth a notice, so any sentence fails the test.
        PollLog log(pattern, Format::Csv, [](const QString& sentence) { QFAIL(qPrintable(sentence)); });
        QVERIFY(log.rotates());
        QStringList names;
        for (const Reading& reading : readings) {
            log.take(reading);
            names << QDir(dir.path()).relativeFilePath(log.fileName());
        }
        QCOMPARE(names, (QStringList{"lux-1200.csv", "lux-1200.csv", "lux-1201.csv", "lux-1202.csv"}));
        // The log is still alive while the files are read, so each row must have reached its file
        // by the time take() returned.
        QCOMPARE(Contents(atNoon), kHeader + Row(Format::Csv, readings[0]) + Row(Format::Csv, readings[1]));
        QCOMPARE(Contents(dir.filePath("lux-1201.csv")), kHeader + Row(Format::Csv, readings[2]));
        QCOMPARE(Contents(dir.filePath("lux-1202.csv")), kHeader + Row(Format::Csv, readings[3]));
    }

    // A file removed under the log is made again; while its folder is gone
    // the rows are counted, the journal told once when it fails and once when
    // it writes again; SIGHUP's reopen finds a file moved away.
    void aRemovedLogIsMadeAgain()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("logs");
        const QString path = folder + "/readings.csv";
        QVERIFY(QDir().mkpath(folder));
        QStringList notices;
        PollLog log(path, Format::Csv, [&notices](const QString& sentence) { notices << sentence; });
        QList<Reading> readings;
        // Values 100 to 106, one second apart, make each row unique, so the contents below show
        // exactly which readings were written, lost or moved.
        for (int k = 0; k < 7; ++k)
            readings << GoodAt(kNoon.addSecs(k), std::uint16_t(100 + k));

        log.take(readings[0]);
        QVERIFY(QFile::remove(path));
        log.take(readings[1]);
        // The row of readings[0] went with the removed file and is not written again; the new file
        // starts with its own header.
        QCOMPARE(Contents(path), kHeader + Row(Format::Csv, readings[1]));

        QVERIFY(QDir(folder).removeRecursively());
        // With the folder gone take() does not throw: the two rows are counted as unwritten and
        // the log stays in its failing state until a write succeeds.
        log.take(readings[2]);
        log.take(readings[3]);
        QVERIFY(log.failing());
        QCOMPARE(log.state(), QStringLiteral("log failing: No such file or directory"));
        QCOMPARE(log.summary(),
                 QStringLiteral("2 rows not written to the log (log failing: No such file or directory)"));

        QVERIFY(QDir().mkpath(folder));
        log.take(readings[4]);
        QVERIFY(!log.failing());
        // Recovery neither resets the count nor writes the lost rows later: readings 2 and 3 are
        // in none of the files compared below. Only the reason disappears from the summary.
        QCOMPARE(log.unwritten(), 2);
        QCOMPARE(log.summary(), QStringLiteral("2 rows not written to the log"));
        // Two lost rows gave one notice, and the recovery the other. The file removed earlier and
        // made again at once gave none.
        QCOMPARE(notices.size(), 2);
        QVERIFY2(notices[0].startsWith("cannot write the log " + path + " (No such file or directory)"),
                 qPrintable(notices[0]));
        QCOMPARE(notices[1], "the log " + path + " is written again.");

        // Without reopen() an open handle would follow the renamed file. Readings 5 and 6 must be
        // in a new file at the old path, and the moved one must end with reading 4.
        QVERIFY(QFile::rename(path, path + ".1"));
        log.reopen();
        log.take(readings[5]);
        log.take(readings[6]);
        QCOMPARE(Contents(path + ".1"), kHeader + Row(Format::Csv, readings[4]));
        QCOMPARE(Contents(path), kHeader + Row(Format::Csv, readings[5]) + Row(Format::Csv, readings[6]));
    }
};

QTEST_GUILESS_MAIN(TestPollLog)
#include "test_poll_log.moc"
