// The serial control over a real pseudo-terminal.
#include "port_holder.h"
#include "pty_pair.h"
#include "serial/line_opening.h"
#include "serial/mscomm.h"

#include <QCoreApplication>
#include <QDir>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>

// Each test, and each row of a data test, starts with a fresh directory, pseudo-terminal and
// closed control, so no settings or waiting bytes pass from one to the next. The test plays the
// far side of the line through pty_, and the control reaches the near side through the COM3 link
// in dir_.
class TestMSComm : public QObject {
    Q_OBJECT

    QTemporaryDir* dir_ = nullptr;
    PtyPair* pty_ = nullptr;
    MSComm* comm_ = nullptr;

    // COM3 open at 9600 baud, as the window leaves it after start-up.
    void openCom3()
    {
        // The port number has to come first, as it can't be changed once the port is open.
        QVERIFY(comm_->setCommPort(3));
        QVERIFY(comm_->setSettings("9600,N,8,1"));
        QVERIFY(comm_->setPortOpen(true));
        comm_->setRThreshold(1);
    }

private slots:
    void init()
    {
        dir_ = new QTemporaryDir;
        pty_ = new PtyPair;
        // The link must exist before a test opens port 3. If it can't be made, Qt Test doesn't run
        // the test function.
        QVERIFY(pty_->link(dir_->path(), 3));
        comm_ = new MSComm;
        comm_->setPortDirectory(dir_->path());
    }

    void cleanup()
    {
        // The control goes first, so that it closes its port while the line and the link still
        // exist.
        delete comm_;
        delete pty_;
        delete dir_;
    }

    void portNames()
    {
        // Port 3 has a link in the directory and is found there. Port 4 has none and falls back to
        // the system name, which counts from 0.
        QCOMPARE(comm_->portLocation(3), QDir(dir_->path()).filePath("COM3"));
        QCOMPARE(comm_->portLocation(4), QStringLiteral("/dev/ttyS3"));
    }

    void portNumbers()
    {
        // Valid numbers run from 1 to 255; these calls stand just outside and on the upper end.
        QVERIFY(!comm_->setCommPort(0));
        QVERIFY(!comm_->setCommPort(256));
        QVERIFY(comm_->setCommPort(255));
        QCOMPARE(comm_->CommPort(), 255);
        openCom3();
        QVERIFY(!comm_->setCommPort(5)); // only while closed
        QCOMPARE(comm_->CommPort(), 3);
    }

    void settings_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("taken");
        QTest::newRow("9600") << "9600,N,8,1" << true;
        QTest::newRow("1200, not a listed rate") << "1200,N,8,1" << true;
        QTest::newRow("parity") << "9600,E,8,1" << false;
        QTest::newRow("7 data bits") << "9600,N,7,1" << false;
        QTest::newRow("rate only") << "9600" << false;
        QTest::newRow("zero rate") << "0,N,8,1" << false;
        QTest::newRow("negative rate") << "-9600,N,8,1" << false;
        QTest::newRow("letters") << "fast,N,8,1" << false;
        QTest::newRow("blank") << " 9600,N,8,1" << false;
        QTest::newRow("trailing text") << "9600,N,8,1,0" << false;
    }

    void settings()
    {
        QFETCH(QString, settings);
        QFETCH(bool, taken);
        QCOMPARE(comm_->setSettings(settings), taken);
        // A refused text leaves the settings as they were, here the 9600,N,8,1 of a new control.
        QCOMPARE(comm_->Settings(), taken ? settings : QStringLiteral("9600,N,8,1"));
    }

    void theLineRunsAtTheSettings()
    {
        QVERIFY(comm_->setCommPort(3));
        QVERIFY(comm_->setSettings("1200,N,8,1")); // closed: kept for the opening
        QVERIFY(comm_->setPortOpen(true));
        // Read from the kernel through the pair's own descriptor, so it shows what the line really
        // runs at and not what the control remembers.
        QCOMPARE(pty_->lineSettings(), QStringLiteral("1200,N,8,1"));
        QVERIFY(comm_->setSettings("14400,N,8,1")); // open: at once
        QCOMPARE(pty_->lineSettings(), QStringLiteral("14400,N,8,1"));
        QCOMPARE(comm_->baudRate(), 14400);
    }

    void aMissingPortFailsToOpen()
    {
        // COM9 exists as a link but leads nowhere. Without the link the control would fall back to
        // /dev/ttyS8, which may be a real port on the machine.
        QVERIFY(QFile::link(QDir(dir_->path()).filePath("nothing"), QDir(dir_->path()).filePath("COM9")));
        QVERIFY(comm_->setCommPort(9));
        QVERIFY(!comm_->setPortOpen(true));
        QVERIFY(!comm_->PortOpen());
        QVERIFY(!comm_->setOutput(std::array<std::uint8_t, 1>{1}));
    }

    void aPortHeldByAnotherProgramFailsToOpen()
    {
        const PortHolder holder(comm_->portLocation(3));
        // Without this check a helper that failed to start would leave the line free, and the test
        // would fail further down for a misleading reason.
        QVERIFY(holder.holding());
        QVERIFY(comm_->setCommPort(3));
        QVERIFY(!comm_->setPortOpen(true));
        QVERIFY(!comm_->PortOpen());
    }

    // COM3 and the device it links to are one line: whichever name takes it
    // first, the other is refused, and the lock names the process holding it.
    void aLineHeldByTheDeviceRefusesItsLink()
    {
        const PortHolder holder(pty_->slavePath());
        QVERIFY(holder.holding());
        QVERIFY(comm_->setCommPort(3));
        QVERIFY(!comm_->setPortOpen(true));
        // The link is resolved to its device first, because the holder took the line under the
        // device's name.
        const std::optional<LineHolder> holding = HolderOfLine(LineDevice(comm_->portLocation(3)));
        QVERIFY(holding);
        QVERIFY(holding->pid != QCoreApplication::applicationPid());
        QCOMPARE(holding->program, QStringLiteral("hold_port"));
    }

    void aLineHeldByItsLinkRefusesTheDevice()
    {
        openCom3();
        QCOMPARE(LineDevice(comm_->portLocation(3)), pty_->slavePath());
        const PortHolder holder(pty_->slavePath());
        QVERIFY(!holder.holding());
        const std::optional<LineHolder> holding = HolderOfLine(pty_->slavePath());
        QVERIFY(holding);
        QCOMPARE(holding->pid, QCoreApplication::applicationPid());
        QVERIFY(comm_->setPortOpen(false));
        // Closing the port also gives up the lock, so nobody is named as holder any more.
        QVERIFY(!HolderOfLine(pty_->slavePath()));
    }

    void outputSendsTheBytesUnchanged()
    {
        openCom3();
        // The last byte, 0A, is a newline: a line left in cooked mode would send it as 0D 0A. The
        // zero bytes would show any handling of the frame as text.
        const std::array<std::uint8_t, 8> frame{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
        QVERIFY(comm_->setOutput(frame));
        QCOMPARE(pty_->waitForBytes(8), QByteArray::fromHex("010300000001840A"));
    }

    void receiveEventsAtTheThreshold()
    {
        openCom3();
        QSignalSpy events(comm_, &MSComm::OnComm);
        // Six bytes stay one below the threshold and raise nothing; the seventh completes the
        // frame and raises exactly one event for all of them.
        comm_->setRThreshold(7);
        pty_->write(QByteArray::fromHex("010302006400"));
        QTRY_COMPARE(comm_->InBufferCount(), 6);
        QCOMPARE(events.count(), 0);
        pty_->write(QByteArray::fromHex("AF"));
        QVERIFY(events.wait(2000));
        QCOMPARE(events.count(), 1);
        QCOMPARE(comm_->CommEvent(), MSComm::comEvReceive);
        QCOMPARE(comm_->Input(), QByteArray::fromHex("010302006400AF"));
        QCOMPARE(comm_->InBufferCount(), 0);
        QCOMPARE(comm_->Input(), QByteArray()); // nothing waits any more

        // A threshold of 0 switches receive events off. The three bytes still arrive and are
        // counted, but the number of events stays at 1.
        comm_->setRThreshold(0);
        pty_->write("xyz");
        QTRY_COMPARE(comm_->InBufferCount(), 3);
        QCOMPARE(events.count(), 1);
    }

    void clearingTheInputBufferDropsWaitingBytes()
    {
        openCom3();
        comm_->setRThreshold(0);
        pty_->write("12345");
        QTRY_COMPARE(comm_->InBufferCount(), 5);
        comm_->setInBufferCount(0);
        QCOMPARE(comm_->InBufferCount(), 0);
        QCOMPARE(comm_->Input(), QByteArray());
    }

    void bytesBeyondTheBufferAreDropped()
    {
        openCom3();
        // With receive events off, the overflow is what raises the event waited for below.
        comm_->setRThreshold(0);
        QSignalSpy events(comm_, &MSComm::OnComm);
        // The two letters tell kept bytes from dropped ones: the buffer holds the k's exactly, so
        // a single d in the input would mean that later bytes had pushed out earlier ones.
        pty_->write(QByteArray(MSComm::kInBufferSize, 'k') + QByteArray(476, 'd'));
        QTRY_VERIFY(!events.isEmpty());
        QCOMPARE(comm_->CommEvent(), MSComm::comEventRxOver);
        QCOMPARE(comm_->Input(), QByteArray(MSComm::kInBufferSize, 'k')); // the first ones are kept
    }

    void clearingTheOutputBufferDropsUnsentBytes()
    {
        openCom3();
        // Far more than the line takes, with nobody reading the far side.
        const std::array<std::uint8_t, 8> frame{};
        // While the driver takes everything the count stays 0. The loop ends with the first bytes
        // the control has to keep itself.
        while (comm_->OutBufferCount() == 0)
            QVERIFY(comm_->setOutput(frame));
        QVERIFY(comm_->setOutput(frame));
        QVERIFY(comm_->OutBufferCount() > 0);
        QVERIFY(comm_->PortOpen()); // a full line is not a vanished device
        // Reading here doesn't run the event loop, so the control gets no chance to send its
        // waiting bytes into the room just made. Only the driver's share is taken, and whatever
        // came after the clearing would show up in collectFor().
        const QByteArray taken = pty_->readAvailable(); // what the driver held
        comm_->setOutBufferCount(0);
        QCOMPARE(comm_->OutBufferCount(), 0);
        QCOMPARE(pty_->collectFor(100), QByteArray());
        QVERIFY(!taken.isEmpty());
    }

    void theFarSideHangingUpClosesThePort()
    {
        openCom3();
        // Watches the serial port inside the control, since its errors are what would repeat if
        // the port stayed open on a dead line.
        QSignalSpy errors(comm_->findChild<QSerialPort*>(), &QSerialPort::errorOccurred);
        pty_->hangUp();
        QTRY_VERIFY(!comm_->PortOpen());
        QTest::qWait(200); // a port left open would report hundreds of thousands of errors meanwhile
        QVERIFY2(errors.count() < 10, qPrintable(QString::number(errors.count())));
        QVERIFY(!comm_->setOutput(std::array<std::uint8_t, 1>{1}));

        // The adapter plugged in again: the port opens and works as before.
        PtyPair again;
        // Replaces the dead COM3 link with one to the new line. The control keeps its port number
        // and settings, so opening it again is enough.
        QVERIFY(again.link(dir_->path(), 3));
        QVERIFY(comm_->setPortOpen(true));
        QVERIFY(comm_->setOutput(std::array<std::uint8_t, 1>{7}));
        QCOMPARE(again.waitForBytes(1), QByteArray("\x07"));
    }

    void clearingInputOnAVanishedDeviceClosesThePort()
    {
        openCom3();
        pty_->hangUp(); // before the control has had a chance to notice
        // No event loop has run since the hang-up, so the control still believes the port open.
        // The clearing itself must find the device gone, without waiting for an error signal.
        QVERIFY(comm_->PortOpen());
        comm_->setInBufferCount(0); // every request does this before it writes
        QVERIFY(!comm_->PortOpen());
        QVERIFY(!comm_->setOutput(std::array<std::uint8_t, 1>{1}));
    }
};

QTEST_GUILESS_MAIN(TestMSComm)
#include "test_mscomm.moc"
