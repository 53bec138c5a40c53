// A single measurement query and its reply on the real window, over a real
// pseudo-terminal.
#include "open_window.h"

#include <QPlainTextEdit>

namespace {

// Sends one request from the window's four input fields and checks the frame on the line, then
// writes a reply to the pseudo-terminal and checks what the window shows of it. Fill puts the
// fields in, a click on comDoOnce sends, and waitForBytes takes the frame off the line, so a later
// wait sees new bytes only. Paint and TextColour mark the value boxes beforehand and tell
// afterwards which were recoloured. Replies arrive through the event loop, so the tests wait for a
// change on the display before they compare the rest.
struct Fields {
    // Pointers only: the text must outlive the Fields. The rows of the data tables use literals,
    // which last for the whole run.
    const char* station = "1";
    const char* function = "3";
    const char* start = "0";
    const char* length = "1";
};

// Writes all four boxes, so a field left out of the braces gets its start-up value: Fields{"2"} is
// station 2, function 3, start 0, length 1.
void Fill(frmMain& window, const Fields& f)
{
    SetText(window, "txtStationID", f.station);
    SetText(window, "txtFunID", f.function);
    SetText(window, "txtStartID", f.start);
    SetText(window, "txtDataLength", f.length);
}

QColor TextColour(frmMain& window, const QString& box)
{
    return Control<QLineEdit>(window, box)->palette().color(QPalette::Text);
}

void Paint(frmMain& window, const QString& box, const QColor& colour)
{
    auto* edit = Control<QLineEdit>(window, box);
    // A copy, since palette() gives a const reference; changing one colour in it leaves the others
    // as they were.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, colour);
    edit->setPalette(palette);
}

// The names of the controls Tab visits, in order; the reply box's own
// view or edit goes by the box's name.
QStringList TabChain(QWidget& window)
{
    QStringList names;
    // The focus chain is a ring, so the walk ends when it is back at the window, which is itself
    // left out.
    for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window))
            names << (qobject_cast<ReplyBox*>(w->parentWidget()) ? w->parentWidget() : w)->objectName();
    return names;
}

} // namespace

// Lets QTest keep a Fields in a data column; it has to stand at global scope and before the first
// addColumn<Fields>.
Q_DECLARE_METATYPE(Fields)

class TestQueryOnce : public QObject {
    Q_OBJECT

private slots:
    void framesOnTheLine_data()
    {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QByteArray>("frame");
        // Bytes in the full reply: address, function, byte count and two CRC bytes make 5, plus 2
        // for each register. Length 1 gives 7, length 2 gives 9, and 7.9, cut to 7, gives 19.
        QTest::addColumn<int>("threshold");
        QTest::newRow("start-up values") << Fields{} << Hex("010300000001840A") << 7;
        QTest::newRow("station 2") << Fields{"2"} << Hex("020300000001 8439") << 7;
        QTest::newRow("length 2") << Fields{"1", "3", "0", "2"} << Hex("010300000002C40B") << 9;
        QTest::newRow("length 7.9 is 7") << Fields{"1", "3", "0", "7.9"} << WithCrc(Hex("010300000007")) << 19;
        // The function code is rounded, with halves going to the even number: 3.5 becomes 4 and
        // 2.5 becomes 2. Station and length are cut instead, so 2.9 is 2 and 7.9 is 7.
        QTest::newRow("function 3.5 rounds to 4") << Fields{"1", "3.5"} << WithCrc(Hex("010400000001")) << 7;
        QTest::newRow("function 2.5 rounds to 2") << Fields{"1", "2.5"} << WithCrc(Hex("010200000001")) << 7;
        QTest::newRow("station 2.9 is 2") << Fields{"2.9"} << Hex("0203000000018439") << 7;
        // A start that does not fit a byte is sent as 0 without a message, not as its low byte 44;
        // station -1 likewise goes out as 0 and not as FF.
        QTest::newRow("start 300 leaves 0") << Fields{"1", "3", "300"} << Hex("010300000001840A") << 7;
        QTest::newRow("station -1 leaves 0") << Fields{"-1"} << WithCrc(Hex("000300000001")) << 7;
        QTest::newRow("blanks and exponent") << Fields{" 1 ", "3e0", "\t0", "1."} << Hex("010300000001840A") << 7;
    }

    void framesOnTheLine()
    {
        QFETCH(Fields, fields);
        QFETCH(QByteArray, frame);
        QFETCH(int, threshold);
        BoxRecorder boxes;
        OpenWindow w;
        Fill(*w, fields);
        Click(*w, "comDoOnce");

        QCOMPARE(w.pty.waitForBytes(8), frame);
        QCOMPARE(w.window->SerialControl().RThreshold(), threshold);
        // The same number twice: what the window expects and what the serial control waits for
        // before it reports bytes.
        QCOMPARE(int(w.window->State().ExpectLen), threshold);
        QCOMPARE(int(w.window->State().CmdType), 1);
        QCOMPARE(TextOf(*w, "txtCommand"), CommandTextOf(frame));
        // Yellow while the request is out, since no reply has been written.
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("ImgYellow"));
        QVERIFY(boxes.boxes.isEmpty());
    }

    void badFieldsAreReportedAndNothingIsSent_data()
    {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("你输入的数据长度格式有误,正确的值应该为1-7!");
        QTest::newRow("station empty") << Fields{""} << QStringLiteral("你输入的设备地址格式有误!");
        QTest::newRow("function letters") << Fields{"1", "abc"} << QStringLiteral("你输入的功能码格式有误!");
        QTest::newRow("length letters") << Fields{"1", "3", "0", "x"} << QStringLiteral("你输入的数据长度格式有误!");
        QTest::newRow("start letters") << Fields{"1", "3", "s"} << QStringLiteral("你输入的起始地址格式有误!");
        // A number outside 1-7 gets the range message, while text that is no number gets the
        // format message. 0.5 belongs here because it is cut to 0.
        QTest::newRow("length 8") << Fields{"1", "3", "0", "8"} << range;
        QTest::newRow("length 0") << Fields{"1", "3", "0", "0"} << range;
        QTest::newRow("length -1") << Fields{"1", "3", "0", "-1"} << range;
        QTest::newRow("length 0.5") << Fields{"1", "3", "0", "0.5"} << range;
        // One box per click, for the first bad field: the station comes before the rest, and the
        // start's format before the length's range.
        QTest::newRow("all wrong: station first") << Fields{"a", "b", "c", "d"} << QStringLiteral("你输入的设备地址格式有误!");
        QTest::newRow("start before length range") << Fields{"1", "3", "s", "9"} << QStringLiteral("你输入的起始地址格式有误!");
    }

    void badFieldsAreReportedAndNothingIsSent()
    {
        QFETCH(Fields, fields);
        QFETCH(QString, message);
        BoxRecorder boxes;
        OpenWindow w;
        // A previous request and reply stay on screen.
        Click(*w, "comDoOnce");
        // Also takes the first request off the line, so that the check for silence further down
        // cannot see it.
        QCOMPARE(w.pty.waitForBytes(8).size(), 8);
        w.pty.write(Hex("01030200 64B9AF"));
        QVERIFY(WaitUntil([&] { return !TextOf(*w, "txtState").isEmpty(); }));

        Fill(*w, fields);
        Click(*w, "comDoOnce");
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(w.pty.collectFor(50), QByteArray());
        // The request's text has a blank after each byte, the reply's text one before each byte;
        // both stay as the earlier exchange left them.
        QCOMPARE(TextOf(*w, "txtCommand"), QStringLiteral("01 03 00 00 00 01 84 0A "));
        QCOMPARE(TextOf(*w, "txtState"), QStringLiteral(" 01 03 02 00 64 B9 AF"));
        // The request kept in the state is emptied, although its text stays on the screen.
        QVERIFY(w.window->State().CmdText.isEmpty());
    }

    void aClosedPortIsReported()
    {
        BoxRecorder boxes;
        OpenWindow w(false); // COM3 has no device behind it
        QVERIFY(!w.window->SerialControl().PortOpen());
        // PortOk starts out true even with the port closed; the click below is what turns it
        // false.
        QVERIFY(w.window->State().PortOk);
        Control<ReplyBox>(*w, "txtState")->setPlainText(" 01 03 02 00 64 B9 AF");
        // Differs from both the reply and an empty text, so a handler that was never called fails
        // the comparison.
        QString replyTextAtTheBox = QStringLiteral("no box");
        // Reads the reply box at the moment the message box would open, then records the box
        // itself, as it has taken the recorder's place.
        const MessageBoxHandler recorder = SetMessageBoxHandler([&](QWidget*, const MessageBoxRequest& box) {
            replyTextAtTheBox = TextOf(*w, "txtState");
            boxes.boxes.append(box);
        });
        Click(*w, "comDoOnce");
        // Puts the recorder back before the locals that the lambda holds by reference are gone.
        SetMessageBoxHandler(recorder);
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("打开串口出错，请确定串口是否已被占用")});
        QCOMPARE(replyTextAtTheBox, QString()); // emptied before the box tells why
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgNotConnected"));
        QVERIFY(!w.window->State().PortOk);
        QCOMPARE(int(w.window->State().CmdType), 0);
        QVERIFY(TextOf(*w, "txtCommand").isEmpty());
    }

    void repliesFillTheDisplay_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("values"); // txtValue(0) to (3) afterwards
        // Goes by the number of registers read and not by where their values land: with start 2
        // the values go to boxes 2 and 3, yet boxes 0 and 1 turn black.
        QTest::addColumn<int>("blackBoxes");     // boxes 0 .. n-1 get black text
        const QStringList untouched{"9", "9", "9", "9"};
        QTest::newRow("100") << "0" << "1" << Hex("0103020064B9AF") << QStringList{"100", "9", "9", "9"} << 1;
        QTest::newRow("unsigned") << "0" << "1" << Hex("010302FFFFB9F4") << QStringList{"65535", "9", "9", "9"} << 1;
        // 0064 is 100 and 012C is 300. Each slot has its own scale: the second shows hundredths,
        // so 300 becomes 3.00.
        QTest::newRow("two registers") << "0" << "2" << Hex("0103040064012CBBA1") << QStringList{"100", "3.00", "9", "9"} << 2;
        QTest::newRow("start 1, offset 0") << "1" << "2" << Hex("0103040064012CBBA1") << QStringList{"100", "3.00", "9", "9"} << 2;
        // The third slot divides by 10000, so the same 100 reads 0.0100 here. Start 1 still fills
        // from the first slot, start 2 from the third.
        QTest::newRow("start 2, offset 2") << "2" << "2" << Hex("0103040064012CBBA1") << QStringList{"9", "9", "0.0100", "3.00"} << 2;
        QTest::newRow("start 3, beyond the slots") << "3" << "2" << Hex("0103040064012CBBA1") << untouched << 2;
        // Half of 3, cut to a whole number, is one register; the odd byte and what follows are not
        // shown as values.
        QTest::newRow("byte count 3: one register") << "0" << "2" << Hex("01030300640112345678") << QStringList{"100", "9", "9", "9"} << 1;
        // The count promises three registers, but only four bytes follow it. Two are read, the
        // second being 0155, which is 341 and shows as 3.41.
        QTest::newRow("shorter than its count") << "0" << "1" << Hex("01030600640155") << QStringList{"100", "3.41", "9", "9"} << 2;
        // Padded to 7 bytes, the number at which a request of length 1 has its reply reported.
        QTest::newRow("byte count 0") << "0" << "1" << Hex("01030000000000") << untouched << 0;
        // Read like any other reply: the third byte, 02, is taken as the byte count, and 03F1 is
        // 1009.
        QTest::newRow("exception reply") << "0" << "1" << Hex("01830203F1B1FF") << QStringList{"1009", "9", "9", "9"} << 1;
    }

    void repliesFillTheDisplay()
    {
        QFETCH(QString, start);
        QFETCH(QString, length);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, values);
        QFETCH(int, blackBoxes);
        BoxRecorder boxes;
        OpenWindow w;
        // Neither the black that a reply sets nor likely to be missed: a box still grey, or still
        // showing 9, was left alone.
        const QColor grey(128, 128, 128);
        for (int i = 0; i < 4; ++i) {
            SetText(*w, QStringLiteral("txtValue(%1)").arg(i), "9");
            Paint(*w, QStringLiteral("txtValue(%1)").arg(i), grey);
        }
        // The temporaries behind qPrintable live until this statement ends, so the Fields must not
        // be kept beyond the call.
        Fill(*w, {"1", "3", qPrintable(start), qPrintable(length)});
        Click(*w, "comDoOnce");
        QCOMPARE(w.pty.waitForBytes(8).size(), 8);
        w.pty.write(reply);
        QVERIFY(WaitUntil([&] { return w.window->FrontIndicator() == "imgConnected"; }));

        // A blank, then the bytes in upper-case hex with blanks between them.
        QCOMPARE(TextOf(*w, "txtState"), QString(' ' + reply.toHex(' ').toUpper()));
        for (int i = 0; i < 4; ++i) {
            const QString box = QStringLiteral("txtValue(%1)").arg(i);
            QCOMPARE(TextOf(*w, box), values[i]);
            QCOMPARE(TextColour(*w, box), i < blackBoxes ? QColor(Qt::black) : grey);
        }
        QCOMPARE(int(w.window->State().RecvCount), 1);
        QCOMPARE(TextOf(*w, "lblErrCounter"), QStringLiteral("1"));
    }

    // The same request again puts its text back as it always did: the cursor
    // at the end, no selection, no undo step left of what the operator did.
    void theSameRequestResetsWhatTheOperatorDidToItsText_data()
    {
        QTest::addColumn<QString>("touch");
        QTest::newRow("part selected") << "select";
        QTest::newRow("cursor moved home") << "home";
        QTest::newRow("typed and typed back") << "retype";
    }

    void theSameRequestResetsWhatTheOperatorDidToItsText()
    {
        QFETCH(QString, touch);
        BoxRecorder boxes;
        OpenWindow w;
        Click(*w, "comDoOnce");
        QCOMPARE(w.pty.waitForBytes(8).size(), 8);
        auto* request = Control<QLineEdit>(*w, "txtCommand");
        const QString text = request->text();
        if (touch == "select")
            request->setSelection(3, 5);
        else if (touch == "home")
            request->home(false);
        else {
            // Removes the last character and puts the same one back: the text is equal again, but
            // the line edit now has undo steps.
            request->backspace();
            request->insert(text.right(1));
        }
        Click(*w, "comDoOnce");
        QCOMPARE(w.pty.waitForBytes(8).size(), 8);
        // The text was equal all along, so skipping the update for an unchanged text would pass
        // this check and fail one of the next three.
        QCOMPARE(request->text(), text);
        QVERIFY(!request->hasSelectedText());
        QCOMPARE(request->cursorPosition(), text.size());
        QVERIFY(!request->isUndoAvailable());
    }

    void everyLaterEventIsShownAsAMeasurement()
    {
        BoxRecorder boxes;
        OpenWindow w;
        Click(*w, "comDoOnce");
        QCOMPARE(w.pty.waitForBytes(8).size(), 8);
        w.pty.write(Hex("0103020064B9AF"));
        QVERIFY(WaitUntil([&] { return TextOf(*w, "txtValue(0)") == "100"; }));
        // No request goes before it. CmdType is still 1 from the first one, so 00C8 is shown as
        // the value 200.
        w.pty.write(Hex("01030200C8B8D2")); // a late second reply
        QVERIFY(WaitUntil([&] { return TextOf(*w, "txtValue(0)") == "200"; }));
        QCOMPARE(TextOf(*w, "txtState"), QStringLiteral(" 01 03 02 00 C8 B8 D2"));
        QCOMPARE(TextOf(*w, "lblErrCounter"), QStringLiteral("2"));
        QCOMPARE(int(w.window->State().CmdType), 1);

        // An event that finds no byte empties the reply text and still turns green.
        w.window->ReceiveReply({});
        QCOMPARE(TextOf(*w, "txtState"), QString());
        // With no bytes there is no register to read, so the last value stays.
        QCOMPARE(TextOf(*w, "txtValue(0)"), QStringLiteral("200"));
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgConnected"));
    }

    void anEventOtherThanReceiveIsOnlyCounted()
    {
        BoxRecorder boxes;
        OpenWindow w;
        // A text no reply could produce, to show that the event leaves the box alone.
        Control<ReplyBox>(*w, "txtState")->setPlainText("before");
        QCOMPARE(w.window->SerialControl().CommEvent(), 0); // nothing has happened on the line
        w.window->HandleCommEvent();
        QCOMPARE(TextOf(*w, "lblErrCounter"), QStringLiteral("1"));
        QCOMPARE(TextOf(*w, "txtState"), QStringLiteral("before"));
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgNotConnected"));
    }

    void bytesBeforeAnyRequestAreCountedAndShownOnly()
    {
        BoxRecorder boxes;
        OpenWindow w;
        // A single byte is reported at once, as no request has raised the threshold yet.
        w.pty.write(Hex("0A"));
        QVERIFY(WaitUntil([&] { return TextOf(*w, "txtState") == " 0A"; }));
        QCOMPARE(TextOf(*w, "lblErrCounter"), QStringLiteral("1"));
        // Still the start-up value: without a request before them, bytes are not read as a
        // measurement.
        QCOMPARE(TextOf(*w, "txtValue(0)"), QStringLiteral("0"));
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgConnected"));
    }

    // Tab from the request's text box moves into the reply box, which takes
    // typing as a text box, in its place among the controls; the next bytes on
    // the line replace what was typed.
    void theReplyBoxTakesTypingUntilTheNextReply()
    {
        BoxRecorder boxes;
        OpenWindow w;
        w.window->show();
        // Keyboard focus needs an active window; without it, hasFocus() below would be false.
        QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
        // Taken while the box still holds its view, to compare with the order once the edit has
        // replaced it.
        const QStringList chain = TabChain(*w);
        auto* request = Control<QLineEdit>(*w, "txtCommand");
        request->setFocus();
        QTest::keyClick(request, Qt::Key_Tab);
        QPlainTextEdit* edit = Control<ReplyBox>(*w, "txtState")->edit();
        QVERIFY(edit && edit->hasFocus());
        // The tab is typed as text here and does not move the focus on.
        QTest::keyClicks(edit, QStringLiteral("typed\t"));
        QCOMPARE(TextOf(*w, "txtState"), QStringLiteral("typed\t"));
        QTest::qWait(0); // the view it was goes
        // Equal only if the edit took the view's place in the ring, as both go by the box's name.
        QCOMPARE(TabChain(*w), chain);

        w.pty.write(Hex("0A"));
        QVERIFY(WaitUntil([&] { return TextOf(*w, "txtState") == " 0A"; }));
    }
};

QTEST_MAIN(TestQueryOnce)
#include "test_query_once.moc"
