// Choosing a port and saving the serial settings on the real window.
#include "port_holder.h"
#include "pty_pair.h"
#include "window_harness.h"

#include <QSerialPort>

namespace {

// Reads the rate from the QSerialPort below the control, so it is what the port was given, not
// what a combo box shows. The pointer is used unchecked, so that child must exist.
int OpenBaudRate(frmMain& window) { return window.SerialControl().findChild<QSerialPort*>()->baudRate(); }

} // namespace

// A Combo1 index is the port number less one, so item 4 is COM5. In Combo2, item 0 is 4800, item 1
// is 9600 and item 3 is 19200.
class TestSerialSettings : public QObject {
    Q_OBJECT

    ProgramDir* dir_ = nullptr;
    PtyPair* com3_ = nullptr;
    PtyPair* com5_ = nullptr;

private slots:
    // Runs before every test function, so no test sees the file or links of another. comm.set must
    // be written before a window is built, since the constructor reads it.
    void init()
    {
        dir_ = new ProgramDir;
        com3_ = new PtyPair;
        com5_ = new PtyPair;
        QVERIFY(com3_->link(dir_->path(), 3));
        QVERIFY(com5_->link(dir_->path(), 5));
        dir_->writeCommSet("3,9600\r\n");
    }

    void cleanup()
    {
        // Reverse order of init, the folder with the links last. The windows are locals of the
        // tests and already gone.
        delete com5_;
        delete com3_;
        delete dir_;
    }

    void aChosenPortOpensAtTheStoredRateNotTheShownOne()
    {
        BoxRecorder boxes;
        frmMain window(dir_->path());
        Control<SelectionCombo>(window, "Combo2")->selectItem(3); // 19200, not saved
        Control<SelectionCombo>(window, "Combo1")->selectItem(4);
        QVERIFY(window.SerialControl().PortOpen());
        QCOMPARE(window.State().CommNum, 5);
        // Choosing in Combo1 opened the port with the 9600 from comm.set; the choice in Combo2
        // counts only once cmdCom saves it.
        QCOMPARE(OpenBaudRate(window), 9600);
        QVERIFY(boxes.boxes.isEmpty());

        // The port really is COM5: what the window sends arrives there.
        Click(window, "comDoOnce");
        QCOMPARE(com5_->waitForBytes(8), Hex("010300000001840A"));
    }

    void savingWritesTheFileAndOpensAtTheChosenRate()
    {
        BoxRecorder boxes;
        frmMain window(dir_->path());
        Control<SelectionCombo>(window, "Combo1")->selectItem(4);
        Control<SelectionCombo>(window, "Combo2")->selectItem(3);
        Click(window, "cmdCom");

        QCOMPARE(dir_->commSet(), Hex("352C31393230300D0A"));
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("串口设置保存成功"));
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("系统提示"));
        QVERIFY(!boxes.boxes[0].warning);
        QVERIFY(window.SerialControl().PortOpen());
        // The save, unlike a mere choice of port, takes the rate selected in Combo2 and applies it
        // at once.
        QCOMPARE(OpenBaudRate(window), 19200);
        QVERIFY(window.State().PortOk);
    }

    void savingWithoutAListedRateUsesTheFirstItem()
    {
        // Replaces the file from init before the window reads it. 1200 opens the port but matches
        // no Combo2 entry, so nothing is selected there and the save falls back to item 0, 4800.
        dir_->writeCommSet("3,1200\r\n");
        BoxRecorder boxes;
        frmMain window(dir_->path());
        QCOMPARE(OpenBaudRate(window), 1200);
        Click(window, "cmdCom");
        QCOMPARE(dir_->commSet(), QByteArray("3,4800\r\n"));
        QCOMPARE(OpenBaudRate(window), 4800);
    }

    void typedPortTextSelectsNothing()
    {
        BoxRecorder boxes;
        frmMain window(dir_->path());
        QVERIFY(window.SerialControl().PortOpen());
        auto* combo = Control<SelectionCombo>(window, "Combo1");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(combo, "COM5"); // typed over the selection, then committed with Enter
        QTest::keyClick(combo, Qt::Key_Return);
        // The text equals an entry, yet Enter does not select it. With index -1 the save asks for
        // a port and leaves the file alone.
        QCOMPARE(combo->selectedIndex(), -1);
        QCOMPARE(combo->currentText(), QStringLiteral("COM5"));
        QVERIFY(boxes.boxes.isEmpty()); // typing runs nothing

        Click(window, "cmdCom");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("请选择端口")});
        QVERIFY(!window.SerialControl().PortOpen()); // the open port was closed first
        QCOMPARE(dir_->commSet(), QByteArray("3,9600\r\n"));
    }

    void steppingThroughTheListChoosesAPort()
    {
        BoxRecorder boxes;
        frmMain window(dir_->path());
        auto* combo = Control<SelectionCombo>(window, "Combo1");
        QTest::keyClick(combo, Qt::Key_Down); // COM3 → COM4
        QCOMPARE(combo->selectedIndex(), 3);
        // Index 3 plus one. The folder has no COM4 link, so only the number is checked, not an
        // open port.
        QCOMPARE(window.State().CommNum, 4);
    }

    void aFailedSaveSaysSoAndKeepsNothingHalfWritten()
    {
        ProgramDir other;
        QVERIFY(QDir(other.path()).mkdir("comm.set")); // cannot be replaced by a file
        QVERIFY(com3_->link(other.path(), 3));
        BoxRecorder boxes;
        frmMain window(other.path());
        // The directory yields no stored port, and without a selection the save would stop at the
        // request to choose one.
        Control<SelectionCombo>(window, "Combo1")->selectItem(2);
        Click(window, "cmdCom");
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("串口设置保存失败"));
        QCOMPARE(boxes.boxes[0].title, QStringLiteral("系统信息"));
        QVERIFY(boxes.boxes[0].warning);
        QVERIFY(QFileInfo(other.file("comm.set")).isDir());
        // No temporary file left behind.
        QCOMPARE(QDir(other.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{"COM3", "comm.set"}));
    }

    void aPortHeldElsewhereIsSavedAndReportedAtTheNextQuery()
    {
        BoxRecorder boxes;
        frmMain window(dir_->path());
        // Taken before COM5 is chosen, so that the attempt to open it fails, and held until the
        // query at the end, which must fail too.
        const PortHolder holder(dir_->file("COM5"));
        QVERIFY(holder.holding());
        Control<SelectionCombo>(window, "Combo1")->selectItem(4);
        QVERIFY(!window.SerialControl().PortOpen());
        QVERIFY(window.State().PortOk); // set after every attempt
        Click(window, "cmdCom");
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("串口设置保存成功")});
        // The port is saved although it could not be opened; 9600 is the Combo2 item selected at
        // start-up.
        QCOMPARE(dir_->commSet(), QByteArray("5,9600\r\n"));

        Click(window, "comDoOnce");
        QCOMPARE(boxes.texts().last(), QStringLiteral("打开串口出错，请确定串口是否已被占用"));
        QVERIFY(!window.State().PortOk);
        QCOMPARE(window.FrontIndicator(), QStringLiteral("imgNotConnected"));
    }
};

QTEST_MAIN(TestSerialSettings)
#include "test_serial_settings.moc"
