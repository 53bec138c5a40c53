// Pictures drawn by the chart library, read back: the line where the log's
// readings are, gaps where it has none, the caption's figures, the SVG, and
// a day at 20 readings a second in flat memory.
#include "log_file.h"

#include "luxctl/chart/chart.h"
#include "luxctl/chart/chart_painter.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <numeric>

namespace {

const QDateTime kStart = QDateTime::fromString("2026-06-01T12:00:00.000+02:00", Qt::ISODateWithMs);

// A minute at one reading a second: a rise, ten missed, five bad, a fall.
Reading KnownReading(qint64 index)
{
    if (index < 20)
        return Good(std::uint16_t(100 + 50 * index));
    if (index < 30)
        return Failed(Reading::Status::Missed);
    if (index < 35)
        return Failed(Reading::Status::Bad);
    return Good(std::uint16_t(2000 - 40 * (index - 35)));
}
constexpr qint64 kKnownCount = 60;

// The line is blue (kLineColor, blended at its edges); the background, the
// grid and the gaps are not.
bool IsLine(QRgb pixel)
{
    return qBlue(pixel) - qRed(pixel) > 60;
}

// The rows of column x, inside the plot, that the line touches.
std::vector<int> LineRows(const QImage& image, const QRect& plot, int x)
{
    std::vector<int> rows;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        if (IsLine(image.pixel(x, y)))
            rows.push_back(y);
    return rows;
}

// Peak resident memory since the last reset, and now, in kB.
qint64 StatusKb(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').front().toLongLong();
    return -1;
}

void ResetPeakMemory()
{
    QFile clear("/proc/self/clear_refs");
    QVERIFY(clear.open(QIODevice::WriteOnly));
    clear.write("5");
}

} // namespace

class TestChartPicture : public QObject {
    Q_OBJECT

private slots:
    void knownLogDecodedBack();
    void loneReadingsShowAsDots();
    void aShortLogFillsItsAxis();
    void logCutMidRowDrawsWhatIsComplete();
    void boundsPickTheSpan();
    void svgOpensInARenderer();
    void dayAtTwentyReadingsASecondInFlatMemory();

private:
    QTemporaryDir dir_;
};

void TestChartPicture::knownLogDecodedBack()
{
    const QString log = WriteLog(dir_, "known.csv", kStart, kKnownCount, 1000, KnownReading);
    const ChartOutcome outcome = MakeChart({log, dir_.filePath("known.png"), "Known", {}, QSize(800, 400)});
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    const Chart& chart = outcome.chart;

    // The caption's figures.
    std::vector<int> goodLux;
    for (qint64 index = 0; index < kKnownCount; ++index)
        if (const Reading reading = KnownReading(index); reading.lux)
            goodLux.push_back(*reading.lux);
    QCOMPARE(chart.figures.good, 45);
    QCOMPARE(chart.figures.missed, 10);
    QCOMPARE(chart.figures.bad, 5);
    QCOMPARE(chart.figures.min, 100);
    QCOMPARE(chart.figures.max, 2000);
    const double mean = std::accumulate(goodLux.begin(), goodLux.end(), 0.0) / goodLux.size();
    QCOMPARE(chart.figures.Mean(), mean);
    QCOMPARE(CaptionText(chart.figures),
             QStringLiteral("min 100 lux · max 2000 lux · mean %1 lux · 45 good, 5 bad, 10 missed")
                 .arg(mean, 0, 'f', 1));

    const QImage image(dir_.filePath("known.png"));
    QCOMPARE(image.size(), QSize(800, 400));
    const QRect plot = chart.layout.plot;
    const auto columnOf = [&](qint64 index) {
        return plot.left() + chart.scale.ColumnOf(kStart.addSecs(index).toMSecsSinceEpoch());
    };

    // The line passes each good reading at its height.
    for (qint64 index = 0; index < kKnownCount; ++index) {
        const Reading reading = KnownReading(index);
        if (!reading.lux)
            continue;
        const double y = chart.scale.YOfLux(*reading.lux);
        const auto rows = LineRows(image, plot, columnOf(index));
        const bool passes = std::any_of(rows.begin(), rows.end(), [&](int row) { return std::abs(row - y) <= 2; });
        QVERIFY2(passes, qPrintable(QStringLiteral("reading %1 at %2 lux").arg(index).arg(*reading.lux)));
    }
    // Unbroken between the readings of each run ...
    for (const auto& [first, last] : {std::pair{0, 19}, std::pair{35, 59}})
        for (int x = columnOf(first); x <= columnOf(last); ++x)
            QVERIFY2(!LineRows(image, plot, x).empty(), qPrintable(QStringLiteral("column %1").arg(x)));
    // ... and never across the gap from the last good reading to the next, which is shaded.
    for (int x = columnOf(19) + 3; x <= columnOf(35) - 3; ++x) {
        QVERIFY2(LineRows(image, plot, x).empty(), qPrintable(QStringLiteral("column %1").arg(x)));
        QCOMPARE(QColor(image.pixel(x, plot.top() + 3)), kGapColor);
    }
    QVERIFY(!chart.columns[chart.scale.ColumnOf(kStart.addSecs(35).toMSecsSinceEpoch())].joinsPrevious);
}

void TestChartPicture::loneReadingsShowAsDots()
{
    // Every other reading missed: no two good readings may be joined, yet each shows.
    const auto alternate = [](qint64 index) {
        return index % 2 ? Failed(Reading::Status::Missed) : Good(std::uint16_t(100 + 10 * index));
    };
    const QString log = WriteLog(dir_, "alternate.csv", kStart, kKnownCount, 1000, alternate);
    const ChartOutcome outcome = MakeChart({log, dir_.filePath("alternate.png"), {}, {}, QSize(800, 400)});
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    const Chart& chart = outcome.chart;
    const QImage image(dir_.filePath("alternate.png"));
    for (qint64 index = 0; index < kKnownCount; ++index) {
        const int x = chart.layout.plot.left() + chart.scale.ColumnOf(kStart.addSecs(index).toMSecsSinceEpoch());
        const auto rows = LineRows(image, chart.layout.plot, x);
        if (index % 2) { // a missed reading: nothing drawn there
            QVERIFY2(rows.empty(), qPrintable(QStringLiteral("reading %1").arg(index)));
            continue;
        }
        const double y = chart.scale.YOfLux(*alternate(index).lux);
        const bool shows = std::any_of(rows.begin(), rows.end(), [&](int row) { return std::abs(row - y) <= 2; });
        QVERIFY2(shows, qPrintable(QStringLiteral("reading %1").arg(index)));
    }
}

void TestChartPicture::aShortLogFillsItsAxis()
{
    // 0.8 s of a poll every 50 ms: the line runs from the plot's left edge to its right.
    const QString log = WriteLog(dir_, "short.csv", kStart, 17, 50, [](qint64 index) { return Good(std::uint16_t(100 + index)); });
    const ChartOutcome outcome = MakeChart({log, dir_.filePath("short.png"), {}, {}, QSize(800, 400)});
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    const Chart& chart = outcome.chart;
    QCOMPARE(chart.scale.fromMs, kStart.toMSecsSinceEpoch());
    QCOMPARE(chart.scale.toMs, kStart.toMSecsSinceEpoch() + 800);
    const QImage image(dir_.filePath("short.png"));
    for (const int x : {chart.layout.plot.left() + 1, chart.layout.plot.right() - 1})
        QVERIFY2(!LineRows(image, chart.layout.plot, x).empty(), qPrintable(QString::number(x)));
}

void TestChartPicture::logCutMidRowDrawsWhatIsComplete()
{
    // A poll still running, or killed while writing a row: the part row is left out.
    for (const QByteArray& tail : {QByteArray("2026-06-01T12:01:00.000+02:00,65"), QByteArray("2026-06-01T12:0")}) {
        const QString log = WriteLog(dir_, "cut.csv", kStart, kKnownCount, 1000, KnownReading, tail);
        const ChartOutcome outcome = MakeChart({log, dir_.filePath("cut.png"), {}, {}, QSize(800, 400)});
        QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
        QCOMPARE(outcome.chart.figures.Count(), int(kKnownCount));
        QCOMPARE(outcome.chart.figures.max, 2000);
        QCOMPARE(outcome.chart.title, "cut.csv");
    }
}

void TestChartPicture::boundsPickTheSpan()
{
    const QString log = WriteLog(dir_, "bounds.csv", kStart, kKnownCount, 1000, KnownReading);
    const qint64 from = kStart.addSecs(10).toMSecsSinceEpoch();
    const qint64 to = kStart.addSecs(40).toMSecsSinceEpoch();
    const ChartOutcome outcome = MakeChart({log, dir_.filePath("bounds.png"), {}, {from, to}, QSize(800, 400)});
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    const Chart& chart = outcome.chart;
    // Readings 10 to 40, both ends included.
    QCOMPARE(chart.figures.good, 10 + 6);
    QCOMPARE(chart.figures.missed, 10);
    QCOMPARE(chart.figures.bad, 5);
    QCOMPARE(chart.figures.min, 600);
    QCOMPARE(chart.scale.fromMs, from);
    QCOMPARE(chart.scale.toMs, to);
    QCOMPARE(chart.columns.front().first, 600);
    QCOMPARE(chart.columns.back().last, 2000 - 40 * 5);
}

void TestChartPicture::svgOpensInARenderer()
{
    const QString log = WriteLog(dir_, "vector.csv", kStart, kKnownCount, 1000, KnownReading);
    const QString svgPath = dir_.filePath("vector.svg");
    const ChartOutcome outcome = MakeChart({log, svgPath, {}, {}, QSize(800, 400)});
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));

    QSvgRenderer renderer(svgPath);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBox(), QRect(0, 0, 800, 400));
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // The same line as in the PNG: through the first reading, not across the gap.
    const Chart& chart = outcome.chart;
    const QRect plot = chart.layout.plot;
    const auto rows = LineRows(image, plot, plot.left());
    QVERIFY(!rows.empty());
    QVERIFY(std::abs(rows.front() - chart.scale.YOfLux(100)) <= 3);
    const int gap = plot.left() + chart.scale.ColumnOf(kStart.addSecs(27).toMSecsSinceEpoch());
    QVERIFY(LineRows(image, plot, gap).empty());
    QCOMPARE(QColor(image.pixel(gap, plot.top() + 3)), kGapColor);
}

void TestChartPicture::dayAtTwentyReadingsASecondInFlatMemory()
{
    // A day at 20 readings a second: a slow wave, a missed reading every 1000th.
    constexpr qint64 kReadings = 24 * 3600 * 20;
    const QString log = WriteLog(dir_, "day.csv", kStart, kReadings, 50, [](qint64 index) {
        if (index % 1000 == 999)
            return Failed(Reading::Status::Missed);
        return Good(std::uint16_t(20000 + 19000 * std::sin(double(index) / kReadings * 12.0)));
    });
    QVERIFY(!log.isEmpty());
    // A small chart first, so that the fonts and the image writer are loaded.
    const QString small = WriteLog(dir_, "small.csv", kStart, 100, 50, [](qint64) { return Good(5); });
    QVERIFY(MakeChart({small, dir_.filePath("small.png"), {}, {}, QSize(1200, 600)}).error.isEmpty());

    ResetPeakMemory();
    const qint64 before = StatusKb("VmRSS:");
    const ChartOutcome outcome = MakeChart({log, dir_.filePath("day.png"), {}, {}, QSize(1200, 600)});
    const qint64 growth = StatusKb("VmHWM:") - before;
    QVERIFY2(outcome.error.isEmpty(), qPrintable(outcome.error));
    QCOMPARE(outcome.chart.figures.Count(), int(kReadings));
    QCOMPARE(outcome.chart.figures.missed, int(kReadings / 1000));
    qInfo("peak resident memory grew by %lld kB drawing %lld readings", growth, kReadings);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine: resident memory tells nothing here.
    return;
#endif
    // Holding every reading would take over 40 MB; the picture alone takes 2.8 MB.
    QVERIFY2(growth < 16 * 1024, qPrintable(QStringLiteral("grew by %1 kB").arg(growth)));
}

QTEST_MAIN(TestChartPicture)
#include "test_picture.moc"
