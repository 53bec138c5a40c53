// The real window on COM5 of its program directory, which luxctl bridge makes
// and carries through ser2net to luxsim: a sensor on the network, reached by
// a window that knows only COM ports.
#include "bridge_process.h"
#include "e2e_fixture.h"
#include "luxctl_process.h"
#include "ser2net_server.h"

class TestE2eBridge : public QObject {
    Q_OBJECT

private slots:
    void theWindowQueriesASensorBehindADeviceServer()
    {
        Simulator sensor({"--baud", "9600"});
        Ser2netServer server(sensor.device(), Ser2netServer::Accepter::Rfc2217, "19200n81");
        QVERIFY(server.start());
        ProgramDir dir;
        dir.writeCommSet("5,9600\r\n");
        BridgeProcess bridge(dir.file("COM5"), server.url());
        QVERIFY2(bridge.linked(), qPrintable(bridge.news()));

        BoxRecorder boxes;
        frmMain window(dir.path());
        QVERIFY2(PressAndAwaitReply(window, "comDoOnce"), qPrintable(bridge.news()));
        const QByteArray reply = ShownReply(window);
        QVERIFY2(IsOneRegisterReply(reply, 0x01), reply.toHex(' ').constData());
        QCOMPARE(TextOf(window, "txtValue(0)"), QString::number(FirstWord(reply)));
        QCOMPARE(window.FrontIndicator(), QStringLiteral("imgConnected"));

        // Polling keeps being answered.
        SetText(window, "txtTimerSet", "200");
        Click(window, "cmdOneM");
        QVERIFY(WaitUntil([&] { return TextOf(window, "lblErrCounter").toInt() >= 4; }, 10000));
        Click(window, "cmdStopOnce");
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_MAIN(TestE2eBridge)
#include "test_e2e_bridge.moc"
