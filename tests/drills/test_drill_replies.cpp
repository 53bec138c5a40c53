// Replies that come doubled or late, played from the far side of a real
// pseudo-terminal. Nothing matches a reply to its request but the kind of
// request pending when it arrives: the window shows what came, takes it for
// that kind, and leaves nothing behind for the next request.
#include "open_window.h"

namespace {

const QByteArray kReply100 = Hex("0103020064B9AF");
const QByteArray kReply200 = Hex("01030200C8B8D2");
const QByteArray kParameterReply12345 = Hex("01030230396C56");

// txtState's text for the bytes of one receive event.
QString Shown(const QByteArray& bytes) { return QString(' ' + bytes.toHex(' ').toUpper()); }

bool SendQuery(OpenWindow& w)
{
    Click(*w, "comDoOnce");
    return w.pty.waitForBytes(8) == Hex("010300000001840A");
}

} // namespace

class TestDrillReplies : public QObject {
    Q_OBJECT

private slots:
    void aDoubledReplyLeavesNothingForTheNextQuery_data()
    {
        QTest::addColumn<QByteArray>("event");  // arrives at once and raises one event
        QTest::addColumn<QByteArray>("waiting"); // arrives after it, below the threshold
        QTest::newRow("both copies at once") << kReply100 + kReply100 << QByteArray();
        QTest::newRow("the second copy cut by the line") << kReply100 + kReply100.left(3) << kReply100.mid(3);
    }

    void aDoubledReplyLeavesNothingForTheNextQuery()
    {
        QFETCH(QByteArray, event);
        QFETCH(QByteArray, waiting);
        BoxRecorder boxes;
        OpenWindow w;
        QVERIFY(SendQuery(w));
        w.pty.write(event);
        QVERIFY(WaitUntil([&] { return TextOf(*w, "txtState") == Shown(event); }));
        w.pty.write(waiting);
        QVERIFY(WaitUntil([&] { return w.window->SerialControl().InBufferCount() == waiting.size(); }));
        QCOMPARE(TextOf(*w, "txtValue(0)"), QStringLiteral("100"));
        QCOMPARE(TextOf(*w, "lblErrCounter"), QStringLiteral("1"));

        // The next query drops what waits; its reply is shown alone.
        QVERIFY(SendQuery(w));
        w.pty.write(kReply200);
        QVERIFY(WaitUntil([&] { return TextOf(*w, "txtState") == Shown(kReply200); }));
        QCOMPARE(TextOf(*w, "txtValue(0)"), QStringLiteral("200"));
        QCOMPARE(TextOf(*w, "lblErrCounter"), QStringLiteral("2"));
        QVERIFY(boxes.boxes.isEmpty());
    }

    void aLateReplyIsTakenForTheRequestPendingWhenItArrives()
    {
        BoxRecorder boxes;
        OpenWindow w;
        Click(*w, "cmdREAD(0)");
        QCOMPARE(w.pty.waitForBytes(8).size(), 8);
        QVERIFY(SendQuery(w));
        w.pty.write(kParameterReply12345); // the parameter's reply, after the query went out
        QVERIFY(WaitUntil([&] { return TextOf(*w, "txtState") == Shown(kParameterReply12345); }));
        QCOMPARE(TextOf(*w, "txtValue(0)"), QStringLiteral("12345"));
        QCOMPARE(TextOf(*w, "txtsetValue(0)"), QStringLiteral("1.0000"));
        QVERIFY(boxes.boxes.isEmpty());
    }

    void aReplyOvertakenByTheNextQueryLosesWhatCameBefore()
    {
        BoxRecorder boxes;
        OpenWindow w;
        QVERIFY(SendQuery(w));
        w.pty.write(kReply100.left(3));
        QVERIFY(WaitUntil([&] { return w.window->SerialControl().InBufferCount() == 3; }));

        // The next poll goes out while the reply is on its way: the rest of
        // it arrives glued to the next reply and both are shown as one.
        QVERIFY(SendQuery(w));
        const QByteArray glued = kReply100.mid(3) + kReply200;
        w.pty.write(glued);
        QVERIFY(WaitUntil([&] { return TextOf(*w, "txtState") == Shown(glued); }));
        QCOMPARE(TextOf(*w, "lblErrCounter"), QStringLiteral("1"));
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_MAIN(TestDrillReplies)
#include "test_drill_replies.moc"
