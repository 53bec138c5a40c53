// Reading and writing the calibration parameters on the real window, over a
// real pseudo-terminal.
#include "linked_window.h"
#include "protocol/parameter_value.h"

#include <QRegularExpression>

namespace {

const QString kBadValue = QStringLiteral("你输入的值有误!");
// What the five value boxes hold after start-up; tests replace one entry and compare the whole
// list, so a change in another row is caught too.
const QStringList kDefaultRows = {"1.0000", "0.00", "1", "1", "1"};

// Builds the names the controls are found by: "cmdREAD" and 3 give "cmdREAD(3)".
QString Indexed(const char* name, int index) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index); }

QStringList RowTexts(frmMain& window)
{
    QStringList texts;
    for (int row = 0; row < 5; ++row)
        texts << TextOf(window, Indexed("txtsetValue", row));
    return texts;
}

} // namespace

class TestParameterRequests : public QObject {
    Q_OBJECT

private slots:
    // The red hint beneath each row shows the range luxctl holds a value to.
    void hintsShowTheRangesOfTheRows()
    {
        // Label numbers do not follow the rows: the position in this array is the row, so row 3
        // has its hint in Label2(0).
        const char* const hints[param::kRowCount] = {"Label2(1)", "Label2(3)", "Label2(6)", "Label2(0)", "Label2(2)"};
        LinkedWindow w;
        for (int row = 0; row < param::kRowCount; ++row) {
            const param::ParameterRow& range = param::kRows[row];
            const QString shown = QString::fromStdString(param::ParameterText(row, range.hintLow) + '-' +
                                                         param::ParameterText(row, range.hintHigh));
            // The full-width colon before the range and the comma or end of text after it pin both
            // ends: a hint ending in 100 does not pass for a range ending in 10.
            QVERIFY2(TextOf(*w, hints[row]).contains(QRegularExpression("：" + shown + "(，|$)")),
                     qPrintable(TextOf(*w, hints[row])));
        }
    }

    void readsOnTheLine_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QByteArray>("frame");
        // The frame holds station, function, register and a count of 1, then two check bytes. The
        // register is start + row + 1, so row 0 from start 0 reads register 1 and row 4 reads 5.
        QTest::newRow("row 0") << 0 << "1" << "3" << "0" << Hex("010300010001D5CA");
        QTest::newRow("row 4") << 4 << "1" << "3" << "0" << Hex("010300050001940B");
        QTest::newRow("start 10 reads register 11") << 0 << "1" << "3" << "10" << Hex("0103000B0001F5C8");
        // A read does not refuse a station that is no number but sends 0; a write with the same
        // text is refused.
        QTest::newRow("station abc goes out as 0") << 0 << "abc" << "3" << "0" << Hex("000300010001D41B");
        QTest::newRow("station 7.9 is 7") << 0 << "7.9" << "3" << "0" << Hex("070300010001D5AC");
        // The function number rounds halves to the even neighbour, so 3.5 gives 4 and 2.5 gives 2,
        // while the station 7.9 above is cut to 7.
        QTest::newRow("function 3.5 rounds to 4") << 0 << "1" << "3.5" << "0" << Hex("010400010001600A");
        QTest::newRow("function 2.5 rounds to 2") << 0 << "1" << "2.5" << "0" << Hex("010200010001E80A");
        // 254 + 4 + 1 is 259, more than a byte holds, and the register goes out as 0 rather than
        // as the low byte, 3.
        QTest::newRow("register beyond a byte goes out as 0") << 4 << "1" << "3" << "254" << Hex("010300000001840A");
    }

    void readsOnTheLine()
    {
        QFETCH(int, row);
        QFETCH(QString, station);
        QFETCH(QString, function);
        QFETCH(QString, start);
        QFETCH(QByteArray, frame);
        LinkedWindow w;
        SetText(*w, "txtStationID", station);
        SetText(*w, "txtFunID", function);
        SetText(*w, "txtStartID", start);
        w.markHexBoxes();
        Click(*w, Indexed("cmdREAD", row));

        QCOMPARE(w.pty.waitForBytes(8), frame);
        const WindowState& state = w.window->State();
        QCOMPARE(int(state.CmdType), 2);
        QCOMPARE(int(state.ParamIndex), row);
        // A full reply to a read of one register has 7 bytes: three of header, two of data and two
        // check bytes.
        QCOMPARE(int(state.ExpectLen), 7);
        QCOMPARE(w.window->SerialControl().RThreshold(), 7);
        QCOMPARE(TextOf(*w, "txtCommand"), CommandTextOf(frame));
        QCOMPARE(TextOf(*w, "txtState"), QString());
        // Yellow means the read still awaits its reply.
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("ImgYellow"));
        QVERIFY(w.boxes.boxes.isEmpty());
    }

    // frame empty: refused with the message.
    void writes_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QByteArray>("frame");
        // Row 0 is sent times 10000: 1.2345 becomes 12345, hex 3039. The other rows send the
        // number itself, as 700 in row 2 goes out as 02BC.
        QTest::newRow("1.2345 in row 0") << 0 << "1.2345" << "1" << Hex("01060A0130390FC0");
        QTest::newRow("1 in row 0") << 0 << "1" << "1" << Hex("01060A012710C1EE");
        // Negative values go out with 65536 added: -1 in row 0 is -10000, sent as 55536, hex D8F0.
        // In row 1, -65535 therefore ends up as 1.
        QTest::newRow("-1 in row 0") << 0 << "-1" << "1" << Hex("01060A01D8F08196");
        QTest::newRow("700 in row 2") << 2 << "700" << "1" << Hex("01060A0302BC7AC3");
        QTest::newRow("-1 in row 1") << 1 << "-1" << "1" << Hex("01060A02FFFF2A62");
        QTest::newRow("-65535 in row 1") << 1 << "-65535" << "1" << Hex("01060A020001EA12");
        QTest::newRow("65535 in row 4") << 4 << "65535" << "1" << Hex("01060A05FFFF9BA3");
        // Halves go to the even neighbour here too: 2.5 writes 2 but 3.5 writes 4.
        QTest::newRow("2.5 writes 2") << 2 << "2.5" << "1" << Hex("01060A030002FBD3");
        QTest::newRow("3.5 writes 4") << 2 << "3.5" << "1" << Hex("01060A0300047BD1");
        // In single precision 2.5000001 is 2.5, and 0.20125 × 10000 is exactly 2012.5.
        QTest::newRow("2.5000001 writes 2") << 2 << "2.5000001" << "1" << Hex("01060A030002FBD3");
        QTest::newRow("0.20125 in row 0 writes 2012") << 0 << "0.20125" << "1" << Hex("01060A0107DCD87B");
        QTest::newRow("station 255.9 is 255") << 3 << "12" << "255.9" << Hex("FF060A04000CDE08");
        QTest::newRow("65536") << 4 << "65536" << "1" << QByteArray();
        // Refused although adding 65536 would give 0, which fits the register.
        QTest::newRow("-65536") << 4 << "-65536" << "1" << QByteArray();
        // 7 times 10000 is 70000, beyond the 65535 a register holds, so the limit applies after
        // scaling.
        QTest::newRow("7 in row 0 does not fit") << 0 << "7" << "1" << QByteArray();
        // The 65536 is added before rounding: -0.2 becomes 65535.8, which rounds to 65536 and no
        // longer fits.
        QTest::newRow("-0.2 rounds to 65536") << 1 << "-0.2" << "1" << QByteArray();
        QTest::newRow("value abc") << 1 << "abc" << "1" << QByteArray();
        QTest::newRow("value empty") << 1 << "" << "1" << QByteArray();
        // A bad station stops a write with the same message as a bad value.
        QTest::newRow("station abc") << 1 << "5" << "abc" << QByteArray();
        QTest::newRow("station 256") << 1 << "5" << "256" << QByteArray();
        QTest::newRow("station -1") << 1 << "5" << "-1" << QByteArray();
    }

    void writes()
    {
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(QString, station);
        QFETCH(QByteArray, frame);
        LinkedWindow w;
        // Must come before the boxes are changed: readRowZero() expects the exact frame for
        // station 1 and start 0.
        w.readRowZero();
        SetText(*w, "txtStartID", "10"); // the write goes to 0x0A01 + row whatever the start
        SetText(*w, "txtStationID", station);
        SetText(*w, Indexed("txtsetValue", row), value);
        Click(*w, Indexed("cmdSet", row));

        const WindowState& state = w.window->State();
        if (frame.isEmpty()) {
            QCOMPARE(w.boxes.texts(), QStringList{kBadValue});
            QCOMPARE(w.pty.collectFor(100), QByteArray());
            w.expectReadRowZeroPending();
            // The text of the pending read survives each refusal here, whereas an address change
            // refused for its range has already cleared it.
            QCOMPARE(state.CmdText, kReadRowZeroText);
            return;
        }
        QCOMPARE(w.pty.waitForBytes(8), frame);
        QVERIFY(w.boxes.boxes.isEmpty());
        QCOMPARE(int(state.CmdType), 3);
        QCOMPARE(w.window->SerialControl().RThreshold(), 6);
        QCOMPARE(TextOf(*w, "txtCommand"), CommandTextOf(frame));
        QCOMPARE(TextOf(*w, "txtState"), QString());
        // A write shows connected as soon as it is sent, with no reply from the far side.
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgConnected"));
    }

    void replyFillsTheRowRead_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        // The same two bytes read differently by row: hex 3039 is 12345, shown divided by 10000 in
        // row 0 and as it is in row 2.
        QTest::newRow("30 39 in row 0") << 0 << Hex("01030230396C56") << "1.2345";
        QTest::newRow("30 39 in row 2") << 2 << Hex("01030230396C56") << "12345";
        // Replies are taken as unsigned, so -1 does not survive the round trip: D8F0 is 55536 and
        // shows as 5.5536.
        QTest::newRow("D8 F0 in row 0, as written for -1") << 0 << Hex("010302D8F0E200") << "5.5536";
        QTest::newRow("small value in row 0") << 0 << Hex("01030201F4B853") << "0.0500";
        // A missing low byte counts as 0: 30 alone becomes hex 3000, which is 12288. With no data
        // at all the value is 0.
        QTest::newRow("short: no low byte") << 1 << Hex("01030230") << "12288";
        QTest::newRow("short: no low byte, row 0") << 0 << Hex("01030230") << "1.2288";
        QTest::newRow("short: no data") << 3 << Hex("010302") << "0";
    }

    void replyFillsTheRowRead()
    {
        QFETCH(int, row);
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        LinkedWindow w;
        Click(*w, Indexed("cmdREAD", row));
        QCOMPARE(w.pty.waitForBytes(8).size(), 8);
        QVERIFY(w.reply(reply));

        // Only the row that was read may change; the other four must keep their start-up texts.
        QStringList rows = kDefaultRows;
        rows[row] = text;
        QCOMPARE(RowTexts(*w), rows);
        QCOMPARE(TextOf(*w, "txtState"), QString(' ' + reply.toHex(' ').toUpper()));
        QCOMPARE(int(w.window->State().CmdType), 2);
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgConnected"));
    }

    // A read reply names no register, so the window can place it only by the row of its latest
    // request.
    void aLateReplyLandsInTheRowReadLast()
    {
        LinkedWindow w;
        Click(*w, "cmdREAD(0)");
        Click(*w, "cmdREAD(1)");
        // Both 8-byte requests must have arrived first, so the reply surely comes after the second
        // one.
        QCOMPARE(w.pty.waitForBytes(16).size(), 16);
        QVERIFY(w.reply(Hex("01030230396C56")));
        QCOMPARE(RowTexts(*w), (QStringList{"1.0000", "12345", "1", "1", "1"}));

        // The read stays pending: a further reply goes to the same row.
        QVERIFY(w.reply(Hex("010302D8F0E200")));
        QCOMPARE(RowTexts(*w), (QStringList{"1.0000", "55536", "1", "1", "1"}));
    }

    // The write replaces the pending read of the same row. Taken as a read reply, its bytes 3 and
    // 4, 03 00, would put 768 into row 2.
    void aReplyToAWriteFillsNoRow()
    {
        LinkedWindow w;
        Click(*w, "cmdREAD(2)");
        Click(*w, "cmdSet(2)");
        QCOMPARE(w.pty.waitForBytes(16).size(), 16);
        // Repeats the write itself: register 0A03 is row 2, and 00 01 is that row's default of 1.
        QVERIFY(w.reply(Hex("01060A030001BBD2")));
        QCOMPARE(RowTexts(*w), kDefaultRows);
        QCOMPARE(TextOf(*w, "txtState"), QStringLiteral(" 01 06 0A 03 00 01 BB D2"));
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgConnected"));
    }
};

QTEST_MAIN(TestParameterRequests)
#include "test_parameter_requests.moc"
