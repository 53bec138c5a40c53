// The pieces of the chart: a row read back, the axes' ticks, the reduction
// to pixel columns, a log read while it grows.
#include "luxctl/chart/axis_ticks.h"
#include "luxctl/chart/columns.h"
#include "luxctl/chart/log_reader.h"
#include "luxctl/reading.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each slot ending in _data fills the table for the slot of the same name, which Qt Test then runs
// once per row. The tests need no application object, hence the appless main at the end.
class TestChartPieces : public QObject {
    Q_OBJECT

private slots:
    void rowReadBack_data();
    void rowReadBack();
    void timeTextAsQtWritesIt_data();
    void timeTextAsQtWritesIt();
    void luxAxis_data();
    void luxAxis();
    void timeTicks_data();
    void timeTicks();
    void columnsJoinRunsAndMarkGaps();
    void growingLogReadToTheFirstPassesEnd();
};

void TestChartPieces::rowReadBack_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("isReading");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("lux");

    // In the lux column -1 stands for a reading without lux. 65535 is the most that 16 bits hold,
    // so 65536 further down must be refused, not wrapped to 0.
    QTest::newRow("good") << "2026-12-31T10:54:29.123+01:00,512,good" << true << "good" << 512;
    QTest::newRow("largest") << "2026-12-31T10:54:29.123+01:00,65535,good" << true << "good" << 65535;
    QTest::newRow("bad") << "2026-12-31T10:54:29.123+01:00,,bad" << true << "bad" << -1;
    QTest::newRow("missed") << "2026-12-31T10:54:29.123-05:00,,missed" << true << "missed" << -1;
    QTest::newRow("at UTC") << "2026-12-31T10:54:29.123Z,7,good" << true << "good" << 7;
    // From here on the rows are refused. The first two show that lux must be present with "good"
    // and absent with "missed". Their status and lux cells are fillers that rowReadBack never
    // compares.
    QTest::newRow("good without lux") << "2026-12-31T10:54:29.123+01:00,,good" << false << "" << -1;
    QTest::newRow("missed with lux") << "2026-12-31T10:54:29.123+01:00,5,missed" << false << "" << -1;
    QTest::newRow("lux too large") << "2026-12-31T10:54:29.123+01:00,65536,good" << false << "" << -1;
    QTest::newRow("lux not a number") << "2026-12-31T10:54:29.123+01:00,5x,good" << false << "" << -1;
    QTest::newRow("unknown status") << "2026-12-31T10:54:29.123+01:00,5,fine" << false << "" << -1;
    QTest::newRow("not a time") << "yesterday,5,good" << false << "" << -1;
    QTest::newRow("four fields") << "2026-12-31T10:54:29.123+01:00,5,good,1" << false << "" << -1;
    QTest::newRow("the header") << kCsvHeader << false << "" << -1;
}

void TestChartPieces::rowReadBack()
{
    QFETCH(QString, row);
    QFETCH(bool, isReading);
    const auto reading = ReadingFromCsvRow(row);
    QCOMPARE(reading.has_value(), isReading);
    // A refused row ends here, since the lines below dereference the optional.
    if (!reading)
        return;
    QFETCH(QString, status);
    QFETCH(int, lux);
    QCOMPARE(StatusName(reading->status), status);
    QCOMPARE(reading->lux ? int(*reading->lux) : -1, lux);
    QCOMPARE(CsvRow(*reading), row); // the row written back is the row read
}

// The time text is put together by hand; Qt's ISO text is the reference.
void TestChartPieces::timeTextAsQtWritesIt_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("offset");
    // Instants are milliseconds in UTC and offsets are seconds east of it, so noon reads 13:00 at
    // 3600 and 08:30 at -12600.
    const qint64 noon = QDateTime(QDate(2026, 12, 31), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("an hour east") << noon + 123 << 3600;
    QTest::newRow("three and a half hours west") << noon + 7 << -12600;
    QTest::newRow("five and three quarters east") << noon << 20700;
    QTest::newRow("UTC") << noon + 999 << 0;
    // 43,200,001 ms are twelve hours and 1 ms, which takes UTC to 2027-01-01T00:00:00.001. The
    // offset of 14 hours then makes the text read 14:00:00.001 on that day.
    QTest::newRow("across the date line") << noon + 43'200'001 << 50400;
    QTest::newRow("a leap day") << QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch() << 0;
    // A negative instant: 1 ms before 1970, seen an hour west, is 1969-12-31T22:59:59.999.
    // Splitting it into days and milliseconds has to round down, as rounding towards zero would
    // land in 1970.
    QTest::newRow("before 1970") << qint64(-1) << -3600;
}

void TestChartPieces::timeTextAsQtWritesIt()
{
    QFETCH(qint64, ms);
    QFETCH(int, offset);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset);
    QCOMPARE(ReadingTimeText(ReadingTime::from(time)), time.toString(Qt::ISODateWithMs));
    // The machine's own zone is tried too. Qt leaves the offset out of the ISO text of a local
    // time, so the reference is first converted to a fixed offset.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    QCOMPARE(ReadingTimeText(ReadingTime::from(local)), local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs));
}

void TestChartPieces::luxAxis_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("step");

    // The ends are whole multiples of the step that enclose the data, with at most the 8 intervals
    // that luxAxis asks for. For "office", 310 to 480, a step of 20 would need nine intervals from
    // 300 to 480, so the step is 50.
    QTest::newRow("daylight") << 9.0 << 48076.0 << 0.0 << 50000.0 << 10000.0;
    QTest::newRow("a lamp") << 493.0 << 507.0 << 492.0 << 508.0 << 2.0;
    // Equal bounds would leave an axis without height, so one lux is added on either side. At zero
    // it is added only above, which keeps the axis from going negative.
    QTest::newRow("flat") << 500.0 << 500.0 << 499.0 << 501.0 << 1.0;
    QTest::newRow("darkness") << 0.0 << 0.0 << 0.0 << 1.0 << 1.0;
    QTest::newRow("full scale") << 0.0 << 65535.0 << 0.0 << 70000.0 << 10000.0;
    QTest::newRow("office") << 310.0 << 480.0 << 300.0 << 500.0 << 50.0;
}

void TestChartPieces::luxAxis()
{
    QFETCH(double, min);
    QFETCH(double, max);
    const LuxAxis axis = LuxAxisFor(min, max, 8);
    QTEST(axis.low, "low");
    QTEST(axis.high, "high");
    QTEST(axis.step, "step");
    QVERIFY(axis.low <= min && axis.high >= max);
}

void TestChartPieces::timeTicks_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<qint64>("spanMs");
    QTest::addColumn<QStringList>("clocks");
    QTest::addColumn<QStringList>("dates");

    // Ticks sit on round times, not at the start of the span: from 00.150 in steps of 100 ms the
    // first is 00.2, and the end at 00.950 leaves 00.9 as the last.
    QTest::newRow("0.8 s of a fast poll")
        << "2026-12-31T10:03:00.150+01:00" << qint64(800)
        << QStringList{"10:03:00.2", "10:03:00.3", "10:03:00.4", "10:03:00.5", "10:03:00.6", "10:03:00.7",
                       "10:03:00.8", "10:03:00.9"}
        << QStringList{"2026-12-31", "", "", "", "", "", "", ""};
    // Steps of 10 ms need two decimals, but a trailing zero is dropped down to one decimal: 00.0,
    // 00.01, then 00.1 at the end.
    QTest::newRow("a tenth of a second")
        << "2026-12-31T10:03:00.000+01:00" << qint64(100)
        << QStringList{"10:03:00.0", "10:03:00.01", "10:03:00.02", "10:03:00.03", "10:03:00.04", "10:03:00.05",
                       "10:03:00.06", "10:03:00.07", "10:03:00.08", "10:03:00.09", "10:03:00.1"}
        << QStringList{"2026-12-31", "", "", "", "", "", "", "", "", "", ""};
    QTest::newRow("a minute")
        << "2026-12-31T10:03:00.000+01:00" << qint64(60'000)
        << QStringList{"10:03:00", "10:03:10", "10:03:20", "10:03:30", "10:03:40", "10:03:50", "10:04:00"}
        << QStringList{"2026-12-31", "", "", "", "", "", ""};
    QTest::newRow("ten minutes, not on a round time")
        << "2026-12-31T10:00:07.500+01:00" << qint64(600'000)
        << QStringList{"10:01", "10:02", "10:03", "10:04", "10:05", "10:06", "10:07", "10:08", "10:09", "10:10"}
        << QStringList{"2026-12-31", "", "", "", "", "", "", "", "", ""};
    // The date appears at the first tick and where the day changes at the log's offset. In UTC the
    // first tick is already 01:00 on 1 January, so dates taken from UTC would be wrong here.
    QTest::newRow("over midnight")
        << "2026-12-31T20:00:00.000-05:00" << qint64(8 * 3600'000)
        << QStringList{"20:00", "21:00", "22:00", "23:00", "00:00", "01:00", "02:00", "03:00", "04:00"}
        << QStringList{"2026-12-31", "", "", "", "2027-01-01", "", "", "", ""};
    // Twelve-hour ticks also keep to local midnight and noon: after 09:00 the first is 12:00. Each
    // new date stands at its 00:00 tick.
    QTest::newRow("four days")
        << "2026-12-28T09:00:00.000+01:00" << qint64(4 * 86400'000)
        << QStringList{"12:00", "00:00", "12:00", "00:00", "12:00", "00:00", "12:00", "00:00"}
        << QStringList{"2026-12-28", "2026-12-29", "", "2026-12-30", "", "2026-12-31", "", "2027-01-01"};
    // At steps of two days the clock text turns into month and day, and the date text into the
    // year. The span ends on 22 December, so the 21st is the last tick.
    QTest::newRow("three weeks")
        << "2026-12-01T00:00:00.000+01:00" << qint64(21 * 86400'000)
        << QStringList{"12-01", "12-03", "12-05", "12-07", "12-09", "12-11", "12-13", "12-15", "12-17", "12-19", "12-21"}
        << QStringList{"2026", "", "", "", "", "", "", "", "", "", ""};
}

void TestChartPieces::timeTicks()
{
    QFETCH(QString, from);
    QFETCH(qint64, spanMs);
    QFETCH(QStringList, clocks);
    QFETCH(QStringList, dates);
    const QDateTime start = QDateTime::fromString(from, Qt::ISODateWithMs);
    const qint64 fromMs = start.toMSecsSinceEpoch();
    const auto ticks = TimeTicksFor(fromMs, fromMs + spanMs, start.offsetFromUtc(), 10);
    // Ten intervals have eleven ticks when both ends of the span are round times, as in "a tenth
    // of a second".
    QVERIFY(ticks.size() <= 11);
    QStringList gotClocks, gotDates;
    for (const TimeTick& tick : ticks) {
        QVERIFY(tick.ms >= fromMs && tick.ms <= fromMs + spanMs);
        gotClocks << tick.clock;
        gotDates << tick.date;
    }
    QCOMPARE(gotClocks, clocks);
    QCOMPARE(gotDates, dates);
}

void TestChartPieces::columnsJoinRunsAndMarkGaps()
{
    // Ten columns over 100 s, a reading every 5 s: two to a column.
    PlotScale scale{QRect(0, 0, 10, 100), 0, 100'000, {}};
    // Each column covers 10,000 ms, so index 7 at 35,000 ms falls into column 3, together with the
    // missed index 6.
    ColumnReduction reduction(scale);
    const std::vector<std::optional<std::uint16_t>> luxes{
        10, 20, 30, 40, std::nullopt, std::nullopt, std::nullopt, 50, 60, 70, 5, 90,
        std::nullopt, 95, 96, 97, 98, 99, std::nullopt, std::nullopt};
    for (std::size_t index = 0; index < luxes.size(); ++index) {
        const auto& lux = luxes[index];
        Reading reading{ReadingTime{qint64(index) * 5000, 0}, 1,
                        lux ? Reading::Status::Good : Reading::Status::Missed, lux};
        reduction.Add(reading);
    }
    const auto& columns = reduction.Columns();
    struct Expected {
        int good;
        int min, max, first, last;
        bool joins, inGap;
    };
    // First and last follow time, min and max follow value. A column without good readings holds
    // zeros, so good == 0 is what tells it from real darkness. Column 3 does not join although it
    // has a reading, because indexes 4 to 6 were missed between it and column 1.
    const std::vector<Expected> expected{
        {2, 10, 20, 10, 20, false, false},
        {2, 30, 40, 30, 40, true, false},
        {0, 0, 0, 0, 0, false, true},     // all missed
        {1, 50, 50, 50, 50, false, true}, // one missed, then the line begins anew
        {2, 60, 70, 60, 70, true, false},
        {2, 5, 90, 5, 90, true, false},
        {1, 95, 95, 95, 95, false, true},
        {2, 96, 97, 96, 97, true, false},
        {2, 98, 99, 98, 99, true, false},
        {0, 0, 0, 0, 0, false, true},     // a gap at the end, never closed
    };
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const Column& column = columns[index];
        const Expected& want = expected[index];
        const QByteArray where = QByteArray("column ") + QByteArray::number(qulonglong(index));
        QVERIFY2(column.good == want.good && column.min == want.min && column.max == want.max &&
                     column.first == want.first && column.last == want.last &&
                     column.joinsPrevious == want.joins && column.inGap == want.inGap,
                 where.constData());
    }
}

void TestChartPieces::growingLogReadToTheFirstPassesEnd()
{
    QTemporaryDir dir;
    QFile log(dir.filePath("growing.csv"));
    // Unbuffered, so that every write is in the file at once for ReadLog, which opens it by name
    // while this handle is still open.
    QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray row = "2026-12-31T10:54:29.123+01:00,512,good\n";
    log.write(QByteArray(kCsvHeader) + "\n" + row + row + row + row.left(20));

    int count = 0;
    const auto countReading = [&](const Reading&) { ++count; };
    // An end of -1 sets no limit: the pass takes the complete rows present now and reports where
    // they stop.
    const LogPass first = ReadLog(log.fileName(), -1, countReading);
    QVERIFY(first.error.isEmpty());
    QCOMPARE(count, 3); // the row being written is left out
    // The end is the byte offset just past the last complete row; the 20 bytes of the fourth row
    // do not count.
    QCOMPARE(first.end, qint64(qstrlen(kCsvHeader) + 1 + 3 * row.size()));

    // This completes the cut row and adds two more, six in all. A pass limited to first.end must
    // still see three, so that repeated passes over a growing log agree, while a pass without
    // limit sees six.
    log.write(row.mid(20) + row + row); // the poll goes on
    count = 0;
    QVERIFY(ReadLog(log.fileName(), first.end, countReading).error.isEmpty());
    QCOMPARE(count, 3);
    count = 0;
    QVERIFY(ReadLog(log.fileName(), -1, countReading).error.isEmpty());
    QCOMPARE(count, 6);
}

QTEST_APPLESS_MAIN(TestChartPieces)
#include "test_pieces.moc"
