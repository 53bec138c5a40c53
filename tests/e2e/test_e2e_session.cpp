// An operator's session with the real window and a running luxsim: a query,
// cyclic polling, the calibration parameters and the bus address, every
// figure on screen checked against the bytes that crossed the line.
#include "e2e_fixture.h"

// Each test starts its own luxsim and window, so the bus address, parameters and counters begin
// anew and no test leans on another. Buttons are pressed by name through the fixture, and the
// reply shown in the window is then decoded and compared with the figure the window made of it.
// The BoxRecorder is declared before the window and so outlives it; its empty record at the end
// means that no message box came up.
class TestE2eSession : public QObject {
    Q_OBJECT

private slots:
    void queryOnceShowsTheSensorsReading_data()
    {
        QTest::addColumn<QStringList>("line");
        QTest::newRow("instant line") << QStringList{"--baud", "0"};
        // Wire time at the window's baud, and reply bytes arriving in batches.
        QTest::newRow("9600 baud behind a USB adapter") << QStringList{"--baud", "9600", "--latency", "16"};
    }

    void queryOnceShowsTheSensorsReading()
    {
        QFETCH(QStringList, line);
        BoxRecorder boxes;
        WindowOnLuxsim w(line);
        QVERIFY(w.window);
        QVERIFY(PressAndAwaitReply(*w, "comDoOnce"));

        // Station 01, function 03, start register 0000, count 0001, then the CRC, low byte first.
        // The trailing space belongs to the expected text.
        QCOMPARE(TextOf(*w, "txtCommand"), QStringLiteral("01 03 00 00 00 01 84 0A "));
        const QByteArray reply = ShownReply(*w);
        QVERIFY2(IsOneRegisterReply(reply, 0x01), reply.toHex(' ').constData());
        const int lux = FirstWord(reply);
        QVERIFY2(IsPlausibleLux(lux), qPrintable(QString::number(lux)));
        QCOMPARE(TextOf(*w, "txtValue(0)"), QString::number(lux));
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgConnected"));
        QCOMPARE(TextOf(*w, "lblErrCounter"), QStringLiteral("1"));
        QCOMPARE(w.requestsSeen(), 1);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void cyclicPollingCountsPollsAndReplies()
    {
        BoxRecorder boxes;
        WindowOnLuxsim w;
        QVERIFY(w.window);
        SetText(*w, "txtTimerSet", "100");
        Click(*w, "cmdOneM");
        QVERIFY(WaitUntil([&] { return TextOf(*w, "lblCounter").toInt() >= 5; }));
        // Stopped before the counters are read, so that no further tick moves them during the
        // checks.
        Click(*w, "cmdStopOnce");

        // Both counters start at 1; each poll adds one, each reply one event.
        const int polls = TextOf(*w, "lblCounter").toInt() - 1;
        // The last reply may still be on its way after the stop, hence the wait. With lblCounter
        // at 5, polls is 4: lblErrCounter has to reach 5, and luxsim to have seen 4 requests.
        QVERIFY(WaitUntil([&] { return TextOf(*w, "lblErrCounter").toInt() == polls + 1; }));
        QCOMPARE(w.requestsSeen(), polls);
        const QByteArray reply = ShownReply(*w);
        QVERIFY2(IsOneRegisterReply(reply, 0x01), reply.toHex(' ').constData());
        QCOMPARE(TextOf(*w, "txtValue(0)"), QString::number(FirstWord(reply)));

        QTest::qWait(300); // stopped: three periods without a poll
        QCOMPARE(TextOf(*w, "lblCounter").toInt(), polls + 1);
        QCOMPARE(w.requestsSeen(), polls);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void parametersReadTheSensorsDefaults()
    {
        BoxRecorder boxes;
        WindowOnLuxsim w;
        QVERIFY(w.window);
        // Row 0 is shown divided by 10000, so a register holding 10000 reads 1.0000; the other
        // rows show the register as it is.
        const QStringList defaults{"1.0000", "500", "700", "4000", "65535"};
        for (int row = 0; row < 5; ++row) {
            // Emptied first, so that a figure already in the box cannot pass for the one read.
            SetText(*w, Row("txtsetValue", row), "");
            QVERIFY(PressAndAwaitReply(*w, Row("cmdREAD", row)));
            QVERIFY(IsOneRegisterReply(ShownReply(*w), 0x01));
            QCOMPARE(TextOf(*w, Row("txtsetValue", row)), defaults[row]);
        }
        QVERIFY(boxes.boxes.isEmpty());
    }

    void parameterWrittenIsReadBack_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("row 0, scaled by 10000") << 0 << "1.2345" << "1.2345";
        // Scaling comes before the wrap: -1 times 10000 is -10000, and 65536 - 10000 = 55536,
        // shown as 5.5536.
        QTest::newRow("row 0, -1 wraps to 55536") << 0 << "-1" << "5.5536";
        QTest::newRow("row 2, whole number") << 2 << "654" << "654";
        QTest::newRow("row 1, -1 wraps to 65535") << 1 << "-1" << "65535";
    }

    void parameterWrittenIsReadBack()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, readBack);
        BoxRecorder boxes;
        WindowOnLuxsim w;
        QVERIFY(w.window);
        SetText(*w, Row("txtsetValue", row), typed);
        QVERIFY(PressAndAwaitReply(*w, Row("cmdSet", row)));
        // The sensor echoes the write.
        QCOMPARE(ShownReply(*w), QByteArray::fromHex(TextOf(*w, "txtCommand").toLatin1()));

        // The typed text would otherwise still stand here and could pass for the value read back.
        SetText(*w, Row("txtsetValue", row), "");
        QVERIFY(PressAndAwaitReply(*w, Row("cmdREAD", row)));
        QCOMPARE(TextOf(*w, Row("txtsetValue", row)), readBack);
        QVERIFY(boxes.boxes.isEmpty());
    }

    void addressIsReadAndChanged()
    {
        BoxRecorder boxes;
        // A new window queries station 1, so this sensor at address 9 can be queried only once its
        // address has been read.
        WindowOnLuxsim w({"--baud", "0", "--address", "9"});
        QVERIFY(w.window);

        QVERIFY(PressAndAwaitReply(*w, "cmdReadAdd"));
        QCOMPARE(ShownReply(*w).left(4), Hex("FA250209"));
        QVERIFY(HasValidCrc(ShownReply(*w)));
        QCOMPARE(TextOf(*w, "txtStationID"), QStringLiteral("9"));
        QCOMPARE(TextOf(*w, "txtSetID(0)"), QStringLiteral("9"));
        QVERIFY(PressAndAwaitReply(*w, "comDoOnce"));
        QVERIFY(IsOneRegisterReply(ShownReply(*w), 0x09));

        SetText(*w, "txtSetID(1)", "7");
        QVERIFY(PressAndAwaitReply(*w, "cmdChangeID"));
        QCOMPARE(TextOf(*w, "txtCommand"), QStringLiteral("09 06 0B 00 00 07 CB 64 "));
        // The request went to the old address 09, but the answer already comes from 07. It is no
        // plain echo either: its fourth byte is 07 where the request has 00.
        QCOMPARE(ShownReply(*w).left(4), Hex("07060B07"));
        QCOMPARE(TextOf(*w, "txtStationID"), QStringLiteral("7"));
        QCOMPARE(TextOf(*w, "txtSetID(0)"), QStringLiteral("7"));
        // The next query goes to the new address, and the sensor answers there.
        QVERIFY(PressAndAwaitReply(*w, "comDoOnce"));
        QVERIFY(TextOf(*w, "txtCommand").startsWith(QStringLiteral("07 03 ")));
        QVERIFY(IsOneRegisterReply(ShownReply(*w), 0x07));
        // Address read, query, address change, query: a request repeated behind the scenes would
        // raise the count.
        QCOMPARE(w.requestsSeen(), 4);
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_MAIN(TestE2eSession)
#include "test_e2e_session.moc"
