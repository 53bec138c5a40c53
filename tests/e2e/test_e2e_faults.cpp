// The real window against a luxsim that spoils its replies. Most cases spoil
// every second reply (--fault-every 2) and run a clean query, the spoiled one,
// and a clean one again that must be shown on its own; the last one pulls the
// line in the middle of cyclic polling.
#include "e2e_fixture.h"

namespace {

const QString kClosedPort = QStringLiteral("打开串口出错，请确定串口是否已被占用");

QStringList SpoilingEverySecondReply(const QString& fault)
{
    return {QStringLiteral("--baud"), QStringLiteral("0"), QStringLiteral("--fault"), fault,
            QStringLiteral("--fault-every"), QStringLiteral("2")};
}

// A query whose reply is one well-formed register, shown in the display.
bool QueryIsAnsweredCleanly(frmMain& window)
{
    Click(window, "comDoOnce");
    if (!WaitUntil([&] { return window.FrontIndicator() == QStringLiteral("imgConnected"); }))
        return false;
    const QByteArray reply = ShownReply(window);
    return IsOneRegisterReply(reply, 0x01) && TextOf(window, "txtValue(0)") == QString::number(FirstWord(reply));
}

// Waits until no event has come for quietMs, so that nothing still on its way
// mixes into the next reply.
bool WaitForQuietLine(frmMain& window, int quietMs = 100)
{
    QString events = TextOf(window, "lblErrCounter");
    QDeadlineTimer quiet(quietMs);
    return WaitUntil(
        [&] {
            if (TextOf(window, "lblErrCounter") != events) {
                events = TextOf(window, "lblErrCounter");
                quiet.setRemainingTime(quietMs);
            }
            return quiet.hasExpired();
        },
        5000);
}

} // namespace

class TestE2eFaults : public QObject {
    Q_OBJECT

private slots:
    void repliesBelowTheThresholdRaiseNoEvent_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("waiting"); // bytes left in the input buffer
        QTest::newRow("no reply") << "noreply" << 0;
        QTest::newRow("exception reply, 5 bytes") << "exception:2" << 5;
        QTest::newRow("reply cut to 4 bytes") << "short:4" << 4;
    }

    void repliesBelowTheThresholdRaiseNoEvent()
    {
        QFETCH(QString, fault);
        QFETCH(int, waiting);
        BoxRecorder boxes;
        WindowOnLuxsim w(SpoilingEverySecondReply(fault));
        QVERIFY(w.window);
        QVERIFY(QueryIsAnsweredCleanly(*w));
        const QString shown = TextOf(*w, "txtValue(0)");

        Click(*w, "comDoOnce");
        QVERIFY(WaitUntil([&] { return w.requestsSeen() == 2 && w.window->SerialControl().InBufferCount() == waiting; }));
        QTest::qWait(100); // nothing more comes
        QCOMPARE(w.window->SerialControl().InBufferCount(), waiting);
        QCOMPARE(TextOf(*w, "txtState"), QString());
        QCOMPARE(TextOf(*w, "txtValue(0)"), shown);
        QCOMPARE(TextOf(*w, "lblErrCounter"), QStringLiteral("1"));
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("ImgYellow"));

        // The next request drops what waits, and its reply is shown alone.
        QVERIFY(QueryIsAnsweredCleanly(*w));
        QCOMPARE(TextOf(*w, "lblErrCounter"), QStringLiteral("2"));
        QVERIFY(boxes.boxes.isEmpty());
    }

    void aReplyWithABadCrcIsShownLikeAnyOther()
    {
        BoxRecorder boxes;
        WindowOnLuxsim w(SpoilingEverySecondReply("badcrc"));
        QVERIFY(w.window);
        QVERIFY(QueryIsAnsweredCleanly(*w));

        Click(*w, "comDoOnce");
        QVERIFY(WaitUntil([&] { return w.window->FrontIndicator() == QStringLiteral("imgConnected"); }));
        const QByteArray reply = ShownReply(*w);
        QCOMPARE(reply.size(), 7);
        QVERIFY(!HasValidCrc(reply));
        QCOMPARE(TextOf(*w, "txtValue(0)"), QString::number(FirstWord(reply)));
        QCOMPARE(TextOf(*w, "lblErrCounter"), QStringLiteral("2"));
        QVERIFY(QueryIsAnsweredCleanly(*w));
        QVERIFY(boxes.boxes.isEmpty());
    }

    void randomBytesDoNotDerailTheWindow_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("garbage of the reply's length") << "garbage";
        QTest::newRow("burst of 40 after the reply") << "burst:40";
        QTest::newRow("burst beyond the input buffer") << "burst:4096";
    }

    void randomBytesDoNotDerailTheWindow()
    {
        QFETCH(QString, fault);
        BoxRecorder boxes;
        WindowOnLuxsim w(SpoilingEverySecondReply(fault));
        QVERIFY(w.window);
        QVERIFY(QueryIsAnsweredCleanly(*w));

        Click(*w, "comDoOnce");
        QVERIFY(WaitUntil([&] { return TextOf(*w, "lblErrCounter").toInt() >= 2; }));
        QVERIFY(WaitForQuietLine(*w));
        QVERIFY(!TextOf(*w, "txtState").isEmpty());
        QVERIFY(QueryIsAnsweredCleanly(*w));
        QVERIFY(boxes.boxes.isEmpty());
    }

    void aHangUpMidPollIsReportedAtTheNextRequest()
    {
        BoxRecorder boxes;
        WindowOnLuxsim w({"--baud", "0", "--fault", "hangup:3"});
        QVERIFY(w.window);
        SetText(*w, "txtTimerSet", "150");
        Click(*w, "cmdOneM");

        // The third reply comes, then the line goes; the tick after it finds
        // the port closed and reports it, once.
        QVERIFY(WaitUntil([&] { return !boxes.boxes.isEmpty(); }));
        QCOMPARE(boxes.texts(), QStringList{kClosedPort});
        QVERIFY(!w.window->SerialControl().PortOpen());
        QVERIFY(!w.window->State().PortOk);
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgNotConnected"));
        QCOMPARE(w.requestsSeen(), 3);
        QVERIFY(WaitUntil([&] { return w.luxsim.process().state() == QProcess::NotRunning; }));
        QCOMPARE(w.luxsim.process().exitCode(), 0);

        // Later ticks stay idle; the window still answers the operator.
        const QString polls = TextOf(*w, "lblCounter");
        QTest::qWait(400);
        QCOMPARE(TextOf(*w, "lblCounter"), polls);
        QCOMPARE(boxes.boxes.size(), 1);
        Click(*w, "cmdStopOnce");
        QVERIFY(!w.window->CycleTimer().isActive());
        Click(*w, "comDoOnce");
        QCOMPARE(boxes.texts(), (QStringList{kClosedPort, kClosedPort}));
    }
};

QTEST_MAIN(TestE2eFaults)
#include "test_e2e_faults.moc"
