// Port n: COMn beside the program, else COMn among the devices, else ttyS{n-1}.
#include "serial/port_naming.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestPortNaming : public QObject {
    Q_OBJECT

private slots:
    // Port 3 in every row, which makes the system name /dev/ttyS2. The row with both links settles
    // the order of the two directories.
    void firstThatExists_data()
    {
        QTest::addColumn<bool>("besideProgram");
        QTest::addColumn<bool>("amongDevices");
        QTest::addColumn<QString>("expected"); // "program", "devices" or the system name

        QTest::newRow("both: the program's own wins") << true << true << "program";
        QTest::newRow("only a device link") << false << true << "devices";
        QTest::newRow("neither") << false << false << "/dev/ttyS2";
    }

    void firstThatExists()
    {
        QFETCH(bool, besideProgram);
        QFETCH(bool, amongDevices);
        QFETCH(QString, expected);

        // Temporary directories stand in for the program's directory and the devices', so links on
        // the machine itself can't change the result. Both vanish at the end of the row.
        QTemporaryDir program;
        QTemporaryDir devices;
        // Dangling links, as a udev link is while its adapter is unplugged.
        if (besideProgram)
            QVERIFY(QFile::link("/nonexistent/ttyUSB0", program.filePath("COM3")));
        if (amongDevices)
            QVERIFY(QFile::link("/nonexistent/ttyUSB1", devices.filePath("COM3")));

        // QFile::exists() follows links and reports a dangling one as missing. A lookup resting on
        // it alone would answer /dev/ttyS2 in every row.
        const QString location = PortLocation(3, program.path(), devices.path());
        if (expected == "program")
            QCOMPARE(location, program.filePath("COM3"));
        else if (expected == "devices")
            QCOMPARE(location, devices.filePath("COM3"));
        else
            QCOMPARE(location, expected);
    }

    void portNumberInTheName()
    {
        QTemporaryDir program;
        QTemporaryDir devices;
        // COM12 must serve port 12 and no other: port 1, whose name is the start of it, still gets
        // its system name, ttyS0.
        QVERIFY(QFile::link("/nonexistent", devices.filePath("COM12")));
        QCOMPARE(PortLocation(12, program.path(), devices.path()), devices.filePath("COM12"));
        QCOMPARE(PortLocation(1, program.path(), devices.path()), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(PortLocation(16, program.path(), devices.path()), QStringLiteral("/dev/ttyS15"));
    }
};

QTEST_MAIN(TestPortNaming)
#include "test_port_naming.moc"
