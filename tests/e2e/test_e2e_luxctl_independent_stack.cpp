// luxctl's frames checked against libmodbus as the slave, a Modbus stack
// written elsewhere: it drops every frame that is not correct RTU, and says
// what each write left in its registers.
#include "luxctl_process.h"
#include "open_window.h"
#include "rtu_slave_line.h"

namespace {

const QString kSocat = QStringLiteral(SOCAT_PROGRAM);

// luxctl on the near side of the slave's line, at 9600 baud.
Run LuxctlOn(const LineToRtuSlave& line, QStringList arguments)
{
    return Luxctl(arguments << QStringLiteral("--port") << line.port << QStringLiteral("--baud") << QStringLiteral("9600"));
}

// The hex text of the bytes with their CRC appended.
QString Sealed(const char* hex)
{
    return QString::fromLatin1(WithCrc(QByteArray::fromHex(hex)).toHex(' ').toUpper());
}

} // namespace

class TestE2eLuxctlIndependentStack : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        if (kSocat.isEmpty())
            QSKIP("socat is not installed (scripts/setup installs it)");
    }

    void readAgreesWithLibmodbus()
    {
        LineToRtuSlave line(QStringLiteral("master"));
        QVERIFY(line.ready);
        const Run run = LuxctlOn(line, {"read", "--count", "6", "--format", "csv"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines(), (QStringList{"station,register,value", "1,0,4321", "1,1,10000", "1,2,500", "1,3,700",
                                           "1,4,4000", "1,5,65535"}));
    }

    void paramSetReachesLibmodbus()
    {
        LineToRtuSlave line(QStringLiteral("master"));
        QVERIFY(line.ready);
        const Run run = LuxctlOn(line, {"param", "set", "1", "1.2345"});
        QCOMPARE(line.slave.nextLine(), QStringLiteral("2561=12345"));
        // This slave keeps the write at 0x0A01 and answers the read-back from
        // register 1, unlike the sensor: luxctl says the value did not stick.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines(), QStringList{"1 range scaling factor: wrote 1.2345, read back 1.0000: it did not stick"});
    }

    void rawFramesByteForByte_data()
    {
        QTest::addColumn<QStringList>("hex");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("written");
        QTest::newRow("read") << QStringList{"010300000001"} << "01 03 00 00 00 01 84 0A" << Sealed("01030210E1") << "";
        QTest::newRow("write, echoed") << QStringList{"01 06 0A 05 FF FF"} << "01 06 0A 05 FF FF 9B A3"
                                       << "01 06 0A 05 FF FF 9B A3" << "2565=65535";
        QTest::newRow("exception") << QStringList{"01", "03", "0B", "01", "00", "01"} << Sealed("01030B010001")
                                   << Sealed("018302") << "";
    }

    void rawFramesByteForByte()
    {
        QFETCH(QStringList, hex);
        QFETCH(QString, request);
        QFETCH(QString, reply);
        QFETCH(QString, written);
        LineToRtuSlave line(QStringLiteral("master"));
        QVERIFY(line.ready);
        const Run run = LuxctlOn(line, QStringList{"raw"} + hex);
        QCOMPARE(run.lines().mid(0, 2), (QStringList{"> " + request, "< " + reply}));
        if (!written.isEmpty())
            QCOMPARE(line.slave.nextLine(), written);
    }
};

QTEST_MAIN(TestE2eLuxctlIndependentStack)
#include "test_e2e_luxctl_independent_stack.moc"
