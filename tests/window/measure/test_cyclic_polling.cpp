// Cyclic polling on the real window: the period check, the counters, the
// ticks' gate, and message boxes opened by ticks.
#include "open_window.h"

#include <QElapsedTimer>

// Clicks the start and stop buttons or calls CycleTick directly, then reads the timer, the labels,
// the bytes on the pseudo-terminal and the recorded message boxes. Starting a cycle sets both
// counters to 1; from there ticks raise lblCounter and events on the line raise lblErrCounter.
// Each test creates its BoxRecorder before its window, so the recorder is also destroyed after it.
// Tests that use the running timer depend on the event loop being served while they wait.
class TestCyclicPolling : public QObject {
    Q_OBJECT

private slots:
    void periods_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("interval"); // 0: refused
        QTest::newRow("50") << "50" << 50;
        QTest::newRow("60000") << "60000" << 60000;
        QTest::newRow("50.5 rounds to even") << "50.5" << 50;
        // The limits apply to the whole part and the interval to the rounded value: 60000.6 counts
        // as 60000, passes and gives 60001, while 49.9 counts as 49 and is refused although it
        // would round to 50.
        QTest::newRow("60000.6") << "60000.6" << 60001;
        QTest::newRow("49") << "49" << 0;
        QTest::newRow("49.9") << "49.9" << 0;
        QTest::newRow("60001") << "60001" << 0;
        QTest::newRow("letters") << "fast" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void periods()
    {
        QFETCH(QString, period);
        QFETCH(int, interval);
        BoxRecorder boxes;
        OpenWindow w;
        QTimer& timer = w.window->CycleTimer();
        QCOMPARE(timer.timerType(), Qt::PreciseTimer);

        // A cycle already running at 1000 ms keeps going when the new period is refused.
        Click(*w, "cmdOneM");
        QVERIFY(timer.isActive());
        SetText(*w, "txtTimerSet", period);
        Click(*w, "cmdOneM");
        // Still 1 after two clicks: a click does not add to the count, and no tick has come yet.
        QCOMPARE(TextOf(*w, "lblCounter"), QStringLiteral("1"));
        QCOMPARE(TextOf(*w, "lblErrCounter"), QStringLiteral("1"));
        QCOMPARE(int(w.window->State().RecvCount), 1);
        QVERIFY(timer.isActive());
        if (interval) {
            QCOMPARE(timer.interval(), interval);
            QVERIFY(boxes.boxes.isEmpty());
        } else {
            QCOMPARE(timer.interval(), 1000);
            QCOMPARE(boxes.texts(), QStringList{QStringLiteral("你输入的定时时长格式有误，应该为数字，值范围为50-60000!")});
        }
        Click(*w, "cmdStopOnce");
        QVERIFY(!timer.isActive());
    }

    void ticksPollAndCount()
    {
        BoxRecorder boxes;
        OpenWindow w;
        SetText(*w, "txtTimerSet", "50");
        Click(*w, "cmdOneM");
        QCOMPARE(w.pty.waitForBytes(8, 2000), Hex("010300000001840A"));
        // The start put 1 there and the first tick made it 2; this is read before the next tick,
        // 50 ms later.
        QCOMPARE(TextOf(*w, "lblCounter"), QStringLiteral("2"));
        w.pty.write(Hex("0103020064B9AF"));
        QVERIFY(WaitUntil([&] { return TextOf(*w, "lblErrCounter") == "2"; }));
        QCOMPARE(TextOf(*w, "txtValue(0)"), QStringLiteral("100"));

        // The cycle goes on without waiting for replies.
        QVERIFY(w.pty.waitForBytes(16, 2000).size() >= 16);
        Click(*w, "cmdStopOnce");
        const QString polls = TextOf(*w, "lblCounter");
        // Three periods long, so a timer still running would have raised the count.
        QTest::qWait(150);
        QCOMPARE(TextOf(*w, "lblCounter"), polls);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void thePollCountWrapsAfter65536()
    {
        BoxRecorder boxes;
        OpenWindow w;
        SetText(*w, "txtDataLength", "abc"); // each tick puts "1" back
        // One below the highest count: the first tick gives 65536, the second goes on with 1 and
        // not 0. Called directly, the ticks need no timer.
        Control<ChangingLabel>(*w, "lblCounter")->setText("65535");
        w.window->CycleTick();
        QCOMPARE(TextOf(*w, "lblCounter"), QStringLiteral("65536"));
        QCOMPARE(TextOf(*w, "txtDataLength"), QStringLiteral("1"));
        w.window->CycleTick();
        QCOMPARE(TextOf(*w, "lblCounter"), QStringLiteral("1"));
        QCOMPARE(w.pty.waitForBytes(16).size(), 16);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void withoutPortOkTicksOnlyTidyUp()
    {
        BoxRecorder boxes;
        OpenWindow w(false); // COM3 cannot open
        Click(*w, "comDoOnce"); // finds the port closed: PortOk false
        QCOMPARE(boxes.boxes.size(), 1);
        QVERIFY(!w.window->State().PortOk);

        SetText(*w, "txtDataLength", "");
        // Above the highest count, so the tick puts it back to 0. The second tick leaves 0, which
        // shows that nothing is counted while PortOk is false.
        Control<ChangingLabel>(*w, "lblCounter")->setText("70000");
        w.window->CycleTick();
        QCOMPARE(TextOf(*w, "txtDataLength"), QStringLiteral("1"));
        QCOMPARE(TextOf(*w, "lblCounter"), QStringLiteral("0"));
        w.window->CycleTick();
        QCOMPARE(TextOf(*w, "lblCounter"), QStringLiteral("0"));
        QCOMPARE(boxes.boxes.size(), 1);
    }

    void aClosedPortFoundByATickIsReportedOnce()
    {
        BoxRecorder boxes;
        OpenWindow w;
        SetText(*w, "txtTimerSet", "50");
        QVERIFY(w.window->SerialControl().PortOpen());
        w.pty.hangUp(); // the adapter is pulled
        QVERIFY(WaitUntil([&] { return !w.window->SerialControl().PortOpen(); }, 10000));
        Click(*w, "cmdOneM");
        // Time for about eight ticks. The first raises the count from 1 to 2, finds the port
        // closed and opens the box; the later ones neither count nor report, though the timer
        // keeps running.
        QTest::qWait(400);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("打开串口出错，请确定串口是否已被占用")});
        QCOMPARE(TextOf(*w, "lblCounter"), QStringLiteral("2"));
        QVERIFY(w.window->CycleTimer().isActive());
    }

    void boxesFromTicksNeverPileUp()
    {
        // Each box stays open for 300 ms while the timer fires every 50 ms.
        BoxRecorder boxes(300);
        OpenWindow w;
        // Makes a tick that gets as far as checking the fields open a box.
        SetText(*w, "txtStationID", "wrong");
        SetText(*w, "txtTimerSet", "50");
        QElapsedTimer elapsed;
        elapsed.start();
        Click(*w, "cmdOneM");
        // While a box is open the serial events are still handled.
        QTimer::singleShot(120, [&] { w.pty.write("x"); });
        QTest::qWait(1000);
        Click(*w, "cmdStopOnce");
        QTest::qWait(400); // let the last box close

        // Boxes shown one after another fit once into every 300 ms: after 1400 ms that is 4, and
        // one more for a box begun but not finished. If every tick opened one, the 1000 ms of
        // polling would give about 20.
        const int mostBoxes = int(elapsed.elapsed() / 300) + 1;
        QVERIFY2(boxes.boxes.size() >= 2 && boxes.boxes.size() <= mostBoxes, qPrintable(QString::number(boxes.boxes.size())));
        QCOMPARE(boxes.texts().first(), QStringLiteral("你输入的设备地址格式有误!"));
        QCOMPARE(TextOf(*w, "txtState"), QStringLiteral(" 78"));
        // 1 from the start of the cycle and 1 for the byte x, which is 78 in hex.
        QCOMPARE(int(w.window->State().RecvCount), 2);
    }

    void stoppingWithoutACycleOnlyShowsTheDisplay()
    {
        BoxRecorder boxes;
        OpenWindow w;
        Click(*w, "cmdStopOnce");
        QVERIFY(!w.window->CycleTimer().isActive());
        QCOMPARE(TextOf(*w, "lblCounter"), QStringLiteral("0"));
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_MAIN(TestCyclicPolling)
#include "test_cyclic_polling.moc"
