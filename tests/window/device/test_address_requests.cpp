// Reading and changing the sensor's bus address on the real window, over a
// real pseudo-terminal.
#include "linked_window.h"

namespace {

const QString kOldNotANumber = QStringLiteral("你输入的原设备地址格式有误!");
const QString kNewNotANumber = QStringLiteral("你输入的目标设备地址格式有误!");
// This text and the next differ only in the closing exclamation mark, so the tests compare whole
// strings to tell an address of zero from one out of range.
const QString kZero = QStringLiteral("请指定正确的设备地址，正确值范围为1-35");
const QString kOutOfRange = QStringLiteral("请指定正确的设备地址，正确值范围为1-35!");

const QByteArray kAddressRead = Hex("FA250200000199FE");

} // namespace

// Each test, and each data row, builds a LinkedWindow of its own, so no pending request or box
// text carries over from one to the next.
class TestAddressRequests : public QObject {
    Q_OBJECT

private slots:
    void theAddressReadIsAlwaysTheSame()
    {
        LinkedWindow w;
        // No box is read: not the station, not the address boxes.
        for (const char* text : {"1", "abc"}) {
            SetText(*w, "txtStationID", text);
            SetText(*w, "txtSetID(0)", text);
            SetText(*w, "txtSetID(1)", text);
            // Marked again on each pass: otherwise the second one could find the frame text left
            // by the first and pass without a new request.
            w.markHexBoxes();
            Click(*w, "cmdReadAdd");

            QCOMPARE(w.pty.waitForBytes(8), kAddressRead);
            QCOMPARE(w.window->SerialControl().RThreshold(), 6);
            QCOMPARE(int(w.window->State().CmdType), 5);
            QCOMPARE(TextOf(*w, "txtCommand"), QStringLiteral("FA 25 02 00 00 01 99 FE "));
            // A request that goes out empties the reply box, here replacing the marker text.
            QCOMPARE(TextOf(*w, "txtState"), QString());
            QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgConnected"));
        }
        QVERIFY(w.boxes.boxes.isEmpty());
    }

    // frame empty: refused with the message.
    void changes_data()
    {
        QTest::addColumn<QString>("oldAddress");
        QTest::addColumn<QString>("newAddress");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("message");
        QTest::newRow("defaults") << "1" << "1" << Hex("01060B0000014A2E") << QString();
        // The old address leads the frame and the new one is its value: 200 is C8 in byte 0, and 5
        // is the 00 05 after register 0B 00.
        QTest::newRow("old 200 new 5") << "200" << "5" << Hex("C8060B0000055A74") << QString();
        // The old address may go up to 255, beyond the 1-35 of the message; only the new one is
        // held to 35.
        QTest::newRow("old 255 is accepted") << "255" << "35" << Hex("FF060B000023DFE9") << QString();
        // Fractions are rounded down before the range check: 35.9 becomes 35 (hex 23) and is
        // accepted, 0.5 becomes 0 and gets the zero message, and -0.5 becomes -1 and is out of
        // range.
        QTest::newRow("new 35.9 is 35") << "1" << "35.9" << Hex("01060B000023CA37") << QString();
        // Number text may carry blanks, an exponent or a sign: 2e1 is 20 (hex 14), and +3.7 is 3.
        QTest::newRow("blanks, exponent, sign") << " 2e1 " << "+3.7" << Hex("14060B000003C92A") << QString();
        QTest::newRow("new 0.5") << "1" << "0.5" << QByteArray() << kZero;
        QTest::newRow("old 0.99") << "0.99" << "5" << QByteArray() << kZero;
        QTest::newRow("new 36") << "1" << "36" << QByteArray() << kOutOfRange;
        // Fixes the order of the checks: a zero in either box is reported before a value out of
        // range in the other.
        QTest::newRow("old 0 new 36: zero first") << "0" << "36" << QByteArray() << kZero;
        QTest::newRow("old -1") << "-1" << "5" << QByteArray() << kOutOfRange;
        QTest::newRow("old 256") << "256" << "5" << QByteArray() << kOutOfRange;
        QTest::newRow("new -0.5 is -1") << "1" << "-0.5" << QByteArray() << kOutOfRange;
        QTest::newRow("old empty") << "" << "1" << QByteArray() << kOldNotANumber;
        // The old address is parsed first, so only its message appears when both are bad.
        QTest::newRow("neither a number") << "" << "x" << QByteArray() << kOldNotANumber;
        QTest::newRow("new abc") << "1" << "abc" << QByteArray() << kNewNotANumber;
    }

    void changes()
    {
        QFETCH(QString, oldAddress);
        QFETCH(QString, newAddress);
        QFETCH(QByteArray, frame);
        QFETCH(QString, message);
        LinkedWindow w;
        // Leaves a read pending first, so a refused change can be shown to disturb nothing and an
        // accepted one to replace it: CmdType goes from 2 to 5.
        w.readRowZero();
        SetText(*w, "txtSetID(0)", oldAddress);
        SetText(*w, "txtSetID(1)", newAddress);
        Click(*w, "cmdChangeID");

        const WindowState& state = w.window->State();
        if (frame.isEmpty()) {
            QCOMPARE(w.boxes.texts(), QStringList{message});
            // Listens for 100 ms, since a refused request must put no byte on the line.
            QCOMPARE(w.pty.collectFor(100), QByteArray());
            w.expectReadRowZeroPending();
            // The request text is dropped once both boxes hold numbers.
            const bool notANumber = message == kOldNotANumber || message == kNewNotANumber;
            QCOMPARE(state.CmdText, notANumber ? kReadRowZeroText : QString());
            return;
        }
        QCOMPARE(w.pty.waitForBytes(8), frame);
        QVERIFY(w.boxes.boxes.isEmpty());
        QCOMPARE(int(state.CmdType), 5);
        QCOMPARE(int(state.ExpectLen), 6);
        QCOMPARE(w.window->SerialControl().RThreshold(), 6);
        QCOMPARE(TextOf(*w, "txtCommand"), CommandTextOf(frame));
        QCOMPARE(TextOf(*w, "txtState"), QString());
        // The indicator is already back to connected without a reply, unlike a parameter read,
        // which stays yellow until it is answered.
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgConnected"));
    }

    // Either request's reply: byte 3 goes into both boxes.
    void replyCopiesByte3_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("oldBox");
        QTest::addColumn<QString>("stationBox");
        // Bytes count from 0: in FA 25 02 07 the byte at 3 is 07, shown in decimal as 7.
        QTest::newRow("07 after a read") << "cmdReadAdd" << Hex("FA2502070000E9FF") << "7" << "7";
        QTest::newRow("C8 after a read") << "cmdReadAdd" << Hex("FA2502C80000D9C0") << "200" << "200";
        // The reply to a change begins 0C 06 0B 00, so its byte 3 is the low half of the register,
        // not an address, and both boxes become 0.
        QTest::newRow("the echo of a change gives 0") << "cmdChangeID" << Hex("0C060B0000054AF0") << "0" << "0";
        // With three bytes there is no byte 3, so both boxes keep the 12 and 34 set before the
        // request.
        QTest::newRow("shorter than 4 bytes") << "cmdReadAdd" << Hex("FA2502") << "12" << "34";
    }

    void replyCopiesByte3()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, reply);
        QFETCH(QString, oldBox);
        QFETCH(QString, stationBox);
        LinkedWindow w;
        // Three different numbers, so a value copied into the wrong box shows up; the new address,
        // 5, must survive each reply.
        SetText(*w, "txtSetID(0)", "12");
        SetText(*w, "txtSetID(1)", "5");
        SetText(*w, "txtStationID", "34");
        Click(*w, button);
        QCOMPARE(w.pty.waitForBytes(8).size(), 8);
        QVERIFY(w.reply(reply));

        QCOMPARE(TextOf(*w, "txtSetID(0)"), oldBox);
        QCOMPARE(TextOf(*w, "txtStationID"), stationBox);
        QCOMPARE(TextOf(*w, "txtSetID(1)"), QStringLiteral("5"));
        // The reply box puts a blank before each byte, whereas the command box puts one after it.
        QCOMPARE(TextOf(*w, "txtState"), QString(' ' + reply.toHex(' ').toUpper()));
        QCOMPARE(int(w.window->State().CmdType), 5);
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgConnected"));
    }

    // Follows the address through the window: the reply puts 7 into the station box, and the next
    // read takes its first byte from there, 07 in place of the default 01.
    void theNextParameterReadGoesToTheAddressReplied()
    {
        LinkedWindow w;
        Click(*w, "cmdReadAdd");
        QCOMPARE(w.pty.waitForBytes(8), kAddressRead);
        QVERIFY(w.reply(Hex("FA2502070000E9FF")));
        Click(*w, "cmdREAD(0)");
        QCOMPARE(w.pty.waitForBytes(8), Hex("070300010001D5AC"));
    }
};

QTEST_MAIN(TestAddressRequests)
#include "test_address_requests.moc"
