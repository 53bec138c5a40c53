// The figures the benchmark prints from request times: what counts as lost,
// as drift and as deviation.
#include "samples.h"

#include <QTest>

using bench::MeasurePeriod;
using bench::PeriodFigures;

namespace {

constexpr std::int64_t kMs = 1'000'000;

// Requests every periodMs from firstMs on, count of them, each shifted by
// the matching entry of lateMs (if any).
std::vector<std::int64_t> Requests(int firstMs, double periodMs, int count, const std::vector<double>& lateMs = {})
{
    std::vector<std::int64_t> times;
    for (int i = 0; i < count; ++i) {
        const double late = std::size_t(i) < lateMs.size() ? lateMs[std::size_t(i)] : 0;
        times.push_back(std::int64_t((firstMs + i * periodMs + late) * double(kMs)));
    }
    return times;
}

} // namespace

class TestSamples : public QObject {
    Q_OBJECT

private slots:
    void percentileByNearestRank_data()
    {
        QTest::addColumn<std::vector<double>>("samples");
        QTest::addColumn<double>("p");
        QTest::addColumn<double>("value");
        const std::vector<double> tenValues{10, 1, 9, 2, 8, 3, 7, 4, 6, 5};
        QTest::newRow("median of ten") << tenValues << 0.5 << 5.0;
        QTest::newRow("p99 of ten is the largest") << tenValues << 0.99 << 10.0;
        QTest::newRow("p0 is the smallest") << tenValues << 0.0 << 1.0;
        QTest::newRow("one sample") << std::vector<double>{4} << 0.99 << 4.0;
        QTest::newRow("none") << std::vector<double>{} << 0.5 << 0.0;
    }

    void percentileByNearestRank()
    {
        QFETCH(std::vector<double>, samples);
        QFETCH(double, p);
        QFETCH(double, value);
        QCOMPARE(bench::Percentile(samples, p), value);
    }

    void steadyPollingLosesNothingAndDoesNotDrift()
    {
        // The window's first tick comes a period after the start; the run
        // stops half a period after the last one was due.
        const PeriodFigures f = MeasurePeriod(Requests(50, 50, 600), 50 * kMs, 0, 30'025 * kMs);
        QCOMPARE(f.expected, 600L);
        QCOMPARE(f.lost(), 0L);
        QCOMPARE(f.meanMs, 50.0);
        QCOMPARE(f.maxDevMs, 0.0);
        QCOMPARE(f.driftMs, 0.0);
        QCOMPARE(f.intervalsMs.size(), std::size_t(599));
    }

    void aMissingRequestIsLost()
    {
        std::vector<std::int64_t> times = Requests(50, 50, 20);
        times.erase(times.begin() + 10);
        const PeriodFigures f = MeasurePeriod(times, 50 * kMs, 0, 1025 * kMs);
        QCOMPARE(f.lost(), 1L);
        QCOMPARE(f.maxDevMs, 50.0);
        QCOMPARE(f.driftMs, 50.0); // the n-th request after it comes a period after the n-th due time
    }

    void oneLateRequestIsJitterNotDrift()
    {
        std::vector<double> late(100, 0.0);
        late[0] = 3; // the first tick, say, held up by a repaint
        late[50] = 0.5;
        const PeriodFigures f = MeasurePeriod(Requests(50, 50, 100, late), 50 * kMs, 0, 5025 * kMs);
        QCOMPARE(f.driftMs, 0.0);
        QCOMPARE(f.maxDevMs, 3.0);
        QCOMPARE(f.p99DevMs, 3.0);
        QCOMPARE(f.p50DevMs, 0.0);
        QCOMPARE(f.lost(), 0L);
    }

    void aLateFirstRequestIsNotOneTooMany()
    {
        // A poller that ends right after its last tick, its first request
        // held up 3 ms on the way (a line opened at the first request).
        std::vector<double> late(1200, 0.0);
        late[0] = 3;
        const PeriodFigures f = MeasurePeriod(Requests(0, 50, 1200, late), 50 * kMs, 0, 59'951 * kMs);
        QCOMPARE(f.expected, 1200L);
        QCOMPARE(f.lost(), 0L);
    }

    void aPollerThatSleepsAfterEachReplyFallsBehind()
    {
        // Polls at once, then every 52.5 ms instead of 50, for 30 s.
        const PeriodFigures f = MeasurePeriod(Requests(0, 52.5, 572), 50 * kMs, 0, 30'025 * kMs);
        QCOMPARE(f.expected, 601L);
        QCOMPARE(f.lost(), 29L);
        QVERIFY(qAbs(f.meanMs - 52.5) < 1e-6);
        QVERIFY(qAbs(f.p50DevMs - 2.5) < 1e-6);
        // From the first tenth's median to the last tenth's: 515 requests of 2.5 ms each.
        QVERIFY2(qAbs(f.driftMs - 515 * 2.5) < 1e-3, qPrintable(QString::number(f.driftMs)));
    }
};

QTEST_APPLESS_MAIN(TestSamples)
#include "test_samples.moc"
