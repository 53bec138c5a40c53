// The parameter and address requests when the port is closed: the read
// reports it, the write and the address requests only turn the indicator red.
#include "linked_window.h"

namespace {

const QString kPortError = QStringLiteral("打开串口出错，请确定串口是否已被占用");

enum class Closing { ByTheControl, FarSideHungUp };

} // namespace

Q_DECLARE_METATYPE(Closing)

class TestClosedPort : public QObject {
    Q_OBJECT

private slots:
    void requestOnAClosedPort_data()
    {
        QTest::addColumn<Closing>("closing");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("command"); // txtCommand afterwards
        QTest::addColumn<int>("cmdType");
        QTest::addColumn<int>("paramIndex");
        QTest::addColumn<bool>("portOk");

        const std::pair<Closing, const char*> closings[] = {
            {Closing::ByTheControl, "closed"},
            {Closing::FarSideHungUp, "hung up"},
        };
        for (const auto& [closing, how] : closings) {
            // Before: a read of row 1 that has been answered (green, CmdType 2).
            QTest::addRow("%s: read", how) << closing << "cmdREAD(3)" << QStringList{kPortError}
                                           << LinkedWindow::kUntouched << 2 << 3 << false;
            QTest::addRow("%s: write", how) << closing << "cmdSet(0)" << QStringList{}
                                            << "01 06 0A 01 27 10 C1 EE " << 3 << 1 << true;
            QTest::addRow("%s: address read", how) << closing << "cmdReadAdd" << QStringList{}
                                                   << "FA 25 02 00 00 01 99 FE " << 5 << 1 << true;
            QTest::addRow("%s: address change", how) << closing << "cmdChangeID" << QStringList{}
                                                     << "01 06 0B 00 00 01 4A 2E " << 5 << 1 << true;
        }
    }

    void requestOnAClosedPort()
    {
        QFETCH(Closing, closing);
        QFETCH(QString, button);
        QFETCH(QStringList, messages);
        QFETCH(QString, command);
        QFETCH(int, cmdType);
        QFETCH(int, paramIndex);
        QFETCH(bool, portOk);
        LinkedWindow w;
        Click(*w, "cmdREAD(1)");
        QCOMPARE(w.pty.waitForBytes(8).size(), 8);
        QVERIFY(w.reply(Hex("01030230396C56")));
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgConnected"));

        MSComm& comm = w.window->SerialControl();
        if (closing == Closing::ByTheControl) {
            QVERIFY(comm.setPortOpen(false));
        } else {
            w.pty.hangUp();
            QVERIFY(WaitUntil([&] { return !comm.PortOpen(); }));
        }
        w.markHexBoxes();
        Click(*w, button);

        QCOMPARE(w.boxes.texts(), messages);
        QCOMPARE(w.pty.collectFor(100), QByteArray());
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgNotConnected"));
        QCOMPARE(TextOf(*w, "txtCommand"), command);
        QCOMPARE(TextOf(*w, "txtState"), QString());
        const WindowState& state = w.window->State();
        QCOMPARE(int(state.CmdType), cmdType);
        QCOMPARE(int(state.ParamIndex), paramIndex);
        QCOMPARE(state.PortOk, portOk);
    }

    // The far side hangs up just before a write, before the control has
    // seen it: preparing the control for the reply already meets the dead
    // line and closes the port, so the write finds it closed and goes red.
    void aPortVanishingJustBeforeAWriteEndsNothing()
    {
        LinkedWindow w;
        MSComm& comm = w.window->SerialControl();
        w.pty.hangUp();
        QVERIFY(comm.PortOpen());
        Click(*w, "cmdSet(0)");
        QVERIFY(!comm.PortOpen());
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgNotConnected"));
        QCOMPARE(int(w.window->State().CmdType), 3);

        w.boxes.boxes.clear();
        Click(*w, "cmdREAD(0)");
        QCOMPARE(w.boxes.texts(), QStringList{kPortError});
        QCOMPARE(w.window->FrontIndicator(), QStringLiteral("imgNotConnected"));
    }
};

QTEST_MAIN(TestClosedPort)
#include "test_closed_port.moc"
