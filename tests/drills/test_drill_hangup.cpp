// The adapter pulled in the middle of cyclic polling: luxsim answers a few
// polls and hangs up. The window must neither spin on the dead port nor stop
// answering the operator, must report the closed port at the next request,
// and must take the port again once the adapter is back.
#include "e2e_fixture.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSignalSpy>

#include <ctime>

namespace {

const QString kClosedPort = QStringLiteral("打开串口出错，请确定串口是否已被占用");

double ProcessCpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// Runs the event loop for ms, as the program's own loop would run it, and
// gives the share of that wall time this process spent on a CPU.
double CpuShareOfEventLoop(int ms)
{
    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return (ProcessCpuSeconds() - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9);
}

} // namespace

class TestDrillHangup : public QObject {
    Q_OBJECT

private slots:
    void aPulledAdapterIsSurvivedAndTakenBackWhenItReturns()
    {
        BoxRecorder boxes;
        WindowOnLuxsim w({"--baud", "0", "--fault", "hangup:3"});
        QVERIFY(w.window);
        frmMain& window = *w;
        QSignalSpy errors(window.SerialControl().findChild<QSerialPort*>(), &QSerialPort::errorOccurred);
        SetText(window, "txtTimerSet", "50");
        Click(window, "cmdOneM");

        QVERIFY(WaitUntil([&] { return w.luxsim.process().state() == QProcess::NotRunning; }));
        const double cpuShare = CpuShareOfEventLoop(300);
        qInfo("after the hang-up: %lld serial errors, %.1f %% CPU over 300 ms", qlonglong(errors.count()),
              100 * cpuShare);
        // A port left open on a dead line reports errors and wakes the loop
        // without end: thousands of errors, a CPU kept busy.
        QVERIFY2(errors.count() <= 10, qPrintable(QString::number(errors.count())));
        QVERIFY2(cpuShare < 0.5, qPrintable(QString::number(cpuShare)));
        QVERIFY(!window.SerialControl().PortOpen());
        QCOMPARE(boxes.texts(), QStringList{kClosedPort}); // from the first tick after the hang-up

        // The operator is still heard: the cycle stops, a query reports the port.
        Click(window, "cmdStopOnce");
        QVERIFY(!window.CycleTimer().isActive());
        Click(window, "comDoOnce");
        QCOMPARE(boxes.texts(), (QStringList{kClosedPort, kClosedPort}));
        QCOMPARE(window.FrontIndicator(), QStringLiteral("imgNotConnected"));

        // The adapter is back on the same link; choosing COM1 again opens it.
        ChildProcess returned;
        returned.start(QStringLiteral(LUXSIM_PROGRAM), {"--baud", "0", "--link", w.dir.file("COM1")});
        QVERIFY(!returned.nextLine().isEmpty());
        Control<SelectionCombo>(window, "Combo1")->selectItem(0);
        QVERIFY(window.SerialControl().PortOpen());
        QVERIFY(window.State().PortOk);
        QVERIFY(PressAndAwaitReply(window, "comDoOnce"));
        const QByteArray reply = ShownReply(window);
        QVERIFY2(IsOneRegisterReply(reply, 0x01), reply.toHex(' ').constData());
        QCOMPARE(TextOf(window, "txtValue(0)"), QString::number(FirstWord(reply)));
        QCOMPARE(boxes.boxes.size(), 2);
        w.window.reset(); // the port closes before the returned simulator goes
    }
};

QTEST_MAIN(TestDrillHangup)
#include "test_drill_hangup.moc"
