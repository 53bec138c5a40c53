/*
 * Checks the simulator's sense of time on a serial line: how long bytes take to cross, when a
 * silence ends a frame, and when a reply reaches the reader. Received bytes go into the assembler
 * with the time they were read, and frames are asked for with a later time. All times are passed
 * in as plain values, so nothing sleeps and the limits can be tested to the nanosecond. The
 * assembler keeps the state of the line between calls, so times are given in ascending order.
 */
#include "luxsim/frame_assembler.h"
#include "luxsim/line_timing.h"

#include <QTest>

#include <chrono>
#include <vector>

using luxsim::FrameAssembler;
using luxsim::LineTiming;
using luxsim::Nanos;
using namespace std::chrono_literals;

namespace {

const std::vector<std::uint8_t> kRequest{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};

// Everything the assembler hands out by `now`.
std::vector<luxsim::ReceivedFrame> TakeAll(FrameAssembler& assembler, Nanos now)
{
    std::vector<luxsim::ReceivedFrame> frames;
    while (auto frame = assembler.TakeFrame(now))
        frames.push_back(std::move(*frame));
    return frames;
}

} // namespace

class TestLine : public QObject {
    Q_OBJECT

private slots:
    void timingForBaud_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<qint64>("charNs");
        QTest::addColumn<qint64>("silenceNs");
        // A character is ten bits and the silence 35, both cut to whole nanoseconds: 10 / 4800 s
        // is 2083333 ns and 35 / 4800 s is 7291666 ns.
        QTest::newRow("4800") << 4800 << qint64{2083333} << qint64{7291666};
        // The silence is worked out from the baud rate, not from the rounded character time: 3.5
        // times 1041666 would be 3645831.
        QTest::newRow("9600: 3.5 characters are 3.65 ms") << 9600 << qint64{1041666} << qint64{3645833};
        QTest::newRow("19200") << 19200 << qint64{520833} << qint64{1822916};
        // With the rate off characters take no time, but a silence of 1.75 ms remains, as frames
        // could not be told apart without one.
        QTest::newRow("off: bytes cross at once") << 0 << qint64{0} << qint64{1750000};
    }

    void timingForBaud()
    {
        QFETCH(int, baud);
        QFETCH(qint64, charNs);
        QFETCH(qint64, silenceNs);
        const LineTiming timing = LineTiming::ForBaud(baud);
        QCOMPARE(qint64(timing.charTime.count()), charNs);
        QCOMPARE(qint64(timing.silence.count()), silenceNs);
    }

    void frameEndsAfterWireTimeAndSilence()
    {
        const LineTiming timing = LineTiming::ForBaud(9600);
        FrameAssembler assembler(timing);
        assembler.Receive(kRequest, 5ms);
        const Nanos complete = 5ms + timing.WireTime(8) + timing.silence; // 5 ms + 11.46 ms
        QCOMPARE(assembler.CompletesAt(), std::optional(complete));
        // The end is exact: one nanosecond earlier there is no frame, and asking too soon must not
        // disturb the one being gathered.
        QVERIFY(!assembler.TakeFrame(complete - 1ns));

        const auto frame = assembler.TakeFrame(complete);
        QVERIFY(frame);
        QCOMPARE(frame->bytes, kRequest);
        QCOMPARE(frame->firstByteRead, 5ms);
        QCOMPARE(frame->completedAt, complete);
        // Once the frame is taken nothing is pending, so there is no time left to wait for.
        QVERIFY(!assembler.CompletesAt());
    }

    void bytesWithinTheSilenceJoinOneFrame()
    {
        const LineTiming timing = LineTiming::ForBaud(9600);
        FrameAssembler assembler(timing);
        const std::span request(kRequest);
        assembler.Receive(request.first(4), 0ms);
        // The first four bytes occupy the line for about 4.17 ms, so these queue behind them and
        // the frame completes as if all eight had come at 0 ms.
        assembler.Receive(request.last(4), 2ms); // still behind the first four on the line
        const auto frames = TakeAll(assembler, 1s);
        QCOMPARE(frames.size(), std::size_t{1});
        QCOMPARE(frames[0].bytes, kRequest);
        QCOMPARE(frames[0].completedAt, timing.WireTime(8) + timing.silence);
    }

    void silenceSeparatesFrames_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("gapUs"); // from the end of the first frame's bytes on the line
        QTest::addColumn<int>("frames");
        QTest::newRow("9600, gap below 3.5 characters") << 9600 << 3600 << 1;
        // The silence at 9600 baud is 3645.833 µs, so 3646 is the first whole microsecond that
        // separates.
        QTest::newRow("9600, gap of 3.5 characters") << 9600 << 3646 << 2;
        QTest::newRow("off, gap below the fixed silence") << 0 << 1700 << 1;
        // A gap equal to the silence already separates; here both are exactly 1750 µs.
        QTest::newRow("off, gap of the fixed silence") << 0 << 1750 << 2;
    }

    void silenceSeparatesFrames()
    {
        QFETCH(int, baud);
        QFETCH(int, gapUs);
        QFETCH(int, frames);
        const LineTiming timing = LineTiming::ForBaud(baud);
        FrameAssembler assembler(timing);
        assembler.Receive(kRequest, 0ms);
        // Nothing taken in between: the assembler must still see the silence.
        assembler.Receive(kRequest, timing.WireTime(8) + std::chrono::microseconds(gapUs));
        const auto taken = TakeAll(assembler, 1s);
        QCOMPARE(int(taken.size()), frames);
        // Sixteen bytes went in: they come out as one frame of 16 or as two of 8, with none lost
        // at the boundary.
        for (const auto& frame : taken)
            QCOMPARE(int(frame.bytes.size()), 16 / frames);
    }

    void floodIsDroppedAndLeavesTheLineSoon()
    {
        const LineTiming timing = LineTiming::ForBaud(9600);
        FrameAssembler assembler(timing);
        // A hundred times the longest frame, sent twice, would occupy a real line for a long time
        // if each byte were counted.
        const std::vector<std::uint8_t> flood(100 * FrameAssembler::kMaxFrameLength, 0x55);
        assembler.Receive(flood, 0ms);
        assembler.Receive(flood, 1ms);
        // Gone by the silence after one longest frame, not after all of it.
        const Nanos lineFull = timing.WireTime(FrameAssembler::kMaxFrameLength);
        // The backlog is capped at one longest frame, counted from the latest bytes at 1 ms, so
        // neither the size of the flood nor its number of parts delays the end further.
        QCOMPARE(assembler.CompletesAt(), std::optional(1ms + lineFull + timing.silence));
        // Bytes beyond the longest frame spoil the whole of it: nothing is handed out, not even a
        // shortened frame, and the next request starts afresh.
        QVERIFY(TakeAll(assembler, 1s).empty());
        QVERIFY(!assembler.CompletesAt());

        assembler.Receive(kRequest, 2s);
        const auto frames = TakeAll(assembler, 3s);
        QCOMPARE(frames.size(), std::size_t{1});
        QCOMPARE(frames[0].bytes, kRequest);
    }

    void replyArrival_data()
    {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("latencyMs");
        QTest::addColumn<qint64>("arrivalNs"); // frame complete at 100 ms, 7 reply bytes
        QTest::newRow("off") << 0 << 0 << 0 << qint64{100000000};
        QTest::newRow("9600: reply crosses the line") << 9600 << 0 << 0 << qint64{100000000 + 7 * 1041666};
        QTest::newRow("device delay") << 9600 << 30 << 0 << qint64{130000000 + 7 * 1041666};
        // The reply has crossed at 107.29 ms and waits for the next multiple of 16 ms, which is
        // 112.
        QTest::newRow("latency: next tick") << 9600 << 0 << 16 << qint64{112000000};
        // 100 is a multiple of 20, so a reply that is ready on a tick is not held until the next.
        QTest::newRow("latency: on a tick") << 0 << 0 << 20 << qint64{100000000};
        // The delay is added before the rounding: 100 + 13 = 113, and the next multiple of 16 is
        // 128.
        QTest::newRow("latency after delay") << 0 << 13 << 16 << qint64{128000000};
    }

    void replyArrival()
    {
        QFETCH(int, baud);
        QFETCH(int, delayMs);
        QFETCH(int, latencyMs);
        QFETCH(qint64, arrivalNs);
        const Nanos arrival = luxsim::ReplyArrival(100ms, std::chrono::milliseconds(delayMs), 7,
                                                   LineTiming::ForBaud(baud), std::chrono::milliseconds(latencyMs));
        QCOMPARE(qint64(arrival.count()), arrivalNs);
    }
};

QTEST_APPLESS_MAIN(TestLine)
#include "test_line.moc"
