// Start-up on the real window: comm.set read, the serial control prepared,
// the stored baud rate and port selected and the port opened.
#include "pty_pair.h"
#include "window_harness.h"

#include <QSerialPort>

// The frmMain constructor does the whole start-up, so the checks follow it directly, without
// showing the window or running an event loop.
class TestStartUp : public QObject {
    Q_OBJECT

private slots:
    void startUp_data()
    {
        QTest::addColumn<QByteArray>("commSet"); // "<none>": no file at all
        QTest::addColumn<int>("commNum");
        QTest::addColumn<int>("commRate");
        // Index in Combo1, the port number less one, or -1 when nothing is selected.
        QTest::addColumn<int>("portItem");
        QTest::addColumn<int>("rateItem");
        QTest::addColumn<bool>("portOpen");

        // COM3 is a pseudo-terminal; COM7 a link to nothing.
        QTest::newRow("3,9600") << QByteArray("3,9600\r\n") << 3 << 9600 << 2 << 1 << true;
        QTest::newRow("rate 0 becomes 9600") << QByteArray("3,0\r\n") << 3 << 9600 << 2 << 1 << true;
        // 1200 is kept and used for the port although Combo2 has no entry for it.
        QTest::newRow("rate not in the list") << QByteArray("3,1200\r\n") << 3 << 1200 << 2 << -1 << true;
        QTest::newRow("blanks, line break for comma") << QByteArray(" 3 \r\n 19200 ") << 3 << 19200 << 2 << 3 << true;
        // 20 stays in CommNum, but nothing is selected and no port is tried, so PortOk is false.
        // In the COM7 row it is true although the port fails to open.
        QTest::newRow("port without an entry") << QByteArray("20,9600\r\n") << 20 << 9600 << -1 << 1 << false;
        // 38400 is above 32767, the largest signed 16-bit value, and ends as 9600, just as 0 does.
        QTest::newRow("rate beyond 16 bits") << QByteArray("3,38400\r\n") << 3 << 9600 << 2 << 1 << true;
        QTest::newRow("port that cannot open") << QByteArray("7,4800\r\n") << 7 << 4800 << 6 << 0 << false;
        QTest::newRow("missing file") << QByteArray("<none>") << 0 << 9600 << -1 << 1 << false;
        QTest::newRow("empty file") << QByteArray("") << 0 << 9600 << -1 << 1 << false;
        // The length is given because the bytes contain a NUL, where a plain C string would end: 3
        // escaped bytes and 7 letters make 10.
        QTest::newRow("garbage") << QByteArray("\xff\x00\x13garbage", 10) << 0 << 9600 << -1 << 1 << false;
        // The fields are read separately: a bad port gives 0 while 14400 still counts.
        QTest::newRow("port number not a number") << QByteArray("x,14400\r\n") << 0 << 14400 << -1 << 2 << false;
    }

    void startUp()
    {
        QFETCH(QByteArray, commSet);
        QFETCH(int, commNum);
        QFETCH(int, commRate);
        QFETCH(int, portItem);
        QFETCH(int, rateItem);
        QFETCH(bool, portOpen);

        ProgramDir dir;
        PtyPair pty;
        QVERIFY(pty.link(dir.path(), 3));
        QVERIFY(QFile::link(dir.file("no-such-device"), dir.file("COM7")));
        // The marker keeps a missing file apart from an empty one, which is written with no bytes.
        if (commSet != "<none>")
            dir.writeCommSet(commSet);

        BoxRecorder boxes;
        frmMain window(dir.path());

        const WindowState& state = window.State();
        QCOMPARE(int(state.CommNum), commNum);
        QCOMPARE(int(state.CommRate), commRate);
        QCOMPARE(Control<SelectionCombo>(window, "Combo1")->selectedIndex(), portItem);
        QCOMPARE(Control<SelectionCombo>(window, "Combo2")->selectedIndex(), rateItem);
        QCOMPARE(window.SerialControl().PortOpen(), portOpen);
        // A port was tried whenever the stored number has an entry.
        QCOMPARE(state.PortOk, portItem >= 0);
        QCOMPARE(window.SerialControl().RThreshold(), 1);
        QCOMPARE(TextOf(window, "txtStationID"), QStringLiteral("1"));
        QCOMPARE(window.FrontIndicator(), QStringLiteral("imgNotConnected"));
        // The window is never shown, so isVisible would be false; isVisibleTo tells whether the
        // picture would appear along with the window.
        QVERIFY(Control<QWidget>(window, "PictureShow")->isVisibleTo(&window));
        QVERIFY(boxes.boxes.isEmpty());

        // The combo boxes keep their default texts unless an item is selected.
        QCOMPARE(TextOf(window, "Combo1"), portItem >= 0 ? QStringLiteral("COM%1").arg(portItem + 1) : "COM4");
        // Only the 1200 row gets here: the box shows 19200 while the port runs at 1200.
        if (rateItem < 0)
            QCOMPARE(TextOf(window, "Combo2"), QStringLiteral("19200"));
        if (portOpen) {
            const auto* port = window.SerialControl().findChild<QSerialPort*>();
            QCOMPARE(port->baudRate(), commRate);
            QCOMPARE(port->parity(), QSerialPort::NoParity);
            QCOMPARE(port->dataBits(), QSerialPort::Data8);
            QCOMPARE(port->stopBits(), QSerialPort::OneStop);
        }
    }

    void aDirectoryInPlaceOfTheFileStartsQuietly()
    {
        ProgramDir dir;
        // The name exists but cannot be read as a file, and the start ends as with a missing one:
        // rate 9600, port closed, no box.
        QVERIFY(QDir(dir.path()).mkdir("comm.set"));
        BoxRecorder boxes;
        frmMain window(dir.path());
        QCOMPARE(int(window.State().CommRate), 9600);
        QVERIFY(!window.SerialControl().PortOpen());
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_MAIN(TestStartUp)
#include "test_startup.moc"
