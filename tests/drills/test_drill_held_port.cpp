// Another program holds the window's port when the window starts: the
// opening fails without a word, the next request reports the port, and once
// the other program lets go, choosing the port again takes it.
#include "e2e_fixture.h"
#include "port_holder.h"

namespace {

const QString kClosedPort = QStringLiteral("打开串口出错，请确定串口是否已被占用");

} // namespace

class TestDrillHeldPort : public QObject {
    Q_OBJECT

private slots:
    void aPortHeldAtStartUpFailsQuietlyAndIsReportedAtTheNextRequest()
    {
        BoxRecorder boxes;
        ProgramDir dir;
        dir.writeCommSet("1,9600\r\n");
        ChildProcess luxsim;
        luxsim.start(QStringLiteral(LUXSIM_PROGRAM), {"--baud", "0", "--link", dir.file("COM1")});
        QVERIFY(!luxsim.nextLine().isEmpty());
        auto holder = std::make_unique<PortHolder>(dir.file("COM1"));
        QVERIFY(holder->holding());

        frmMain window(dir.path());
        QVERIFY(boxes.boxes.isEmpty());
        QVERIFY(!window.SerialControl().PortOpen());
        QVERIFY(window.State().PortOk); // set after the attempt, failed or not
        QCOMPARE(Control<SelectionCombo>(window, "Combo1")->selectedIndex(), 0);

        Click(window, "comDoOnce");
        QCOMPARE(boxes.texts(), QStringList{kClosedPort});
        QVERIFY(!window.State().PortOk);
        QCOMPARE(window.FrontIndicator(), QStringLiteral("imgNotConnected"));

        holder.reset();
        Control<SelectionCombo>(window, "Combo1")->selectItem(0);
        QVERIFY(window.SerialControl().PortOpen());
        QVERIFY(PressAndAwaitReply(window, "comDoOnce"));
        const QByteArray reply = ShownReply(window);
        QVERIFY2(IsOneRegisterReply(reply, 0x01), reply.toHex(' ').constData());
        QCOMPARE(boxes.boxes.size(), 1);
    }
};

QTEST_MAIN(TestDrillHeldPort)
#include "test_drill_held_port.moc"
