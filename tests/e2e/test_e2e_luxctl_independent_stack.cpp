// luxctl's frames checked against libmodbus as the slave, a Modbus stack
// written elsewhere, on a serial line and over Modbus TCP: it drops every
// frame that is not correct, and says what each write left in its registers.
#include "luxctl_process.h"
#include "open_window.h"
#include "rtu_slave_line.h"
#include "tcp_slave_server.h"

#include <optional>

namespace {

const QString kSocat = QStringLiteral(SOCAT_PROGRAM);

// The slave of one test, on the line its row names: "rtu" or "modbus-tcp".
struct Slave {
    std::optional<LineToRtuSlave> rtu;
    std::optional<ModbusTcpSlave> tcp;

    explicit Slave(const QString& line)
    {
        if (line == QLatin1String("rtu"))
            rtu.emplace(QStringLiteral("master"));
        else
            tcp.emplace();
    }
    bool ready() const { return rtu ? rtu->ready : tcp->ready; }
    QString port() const { return rtu ? rtu->port : tcp->port; }
    QString nextLine() { return rtu ? rtu->slave.nextLine() : tcp->slave.nextLine(); }
};

// luxctl on the near side of the slave's line, at 9600 baud.
Run LuxctlOn(const Slave& slave, QStringList arguments)
{
    return Luxctl(arguments << QStringLiteral("--port") << slave.port() << QStringLiteral("--baud") << QStringLiteral("9600"));
}

// Each test runs on both lines.
void OnEachLine()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("rtu") << QStringLiteral("rtu");
    QTest::newRow("modbus-tcp") << QStringLiteral("modbus-tcp");
}

// The slave for the current row; skips a serial line without socat.
std::optional<Slave> SlaveForRow()
{
    QFETCH(QString, line);
    if (line == QLatin1String("rtu") && kSocat.isEmpty())
        return std::nullopt;
    return std::make_optional<Slave>(line);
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
    void readAgreesWithLibmodbus_data() { OnEachLine(); }

    void readAgreesWithLibmodbus()
    {
        std::optional<Slave> slave = SlaveForRow();
        if (!slave)
            QSKIP("socat is not installed (scripts/setup installs it)");
        QVERIFY(slave->ready());
        const Run run = LuxctlOn(*slave, {"read", "--count", "6", "--format", "csv"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines(), (QStringList{"station,register,value", "1,0,4321", "1,1,10000", "1,2,500", "1,3,700",
                                           "1,4,4000", "1,5,65535"}));
    }

    void paramSetReachesLibmodbus_data() { OnEachLine(); }

    void paramSetReachesLibmodbus()
    {
        std::optional<Slave> slave = SlaveForRow();
        if (!slave)
            QSKIP("socat is not installed (scripts/setup installs it)");
        QVERIFY(slave->ready());
        const Run run = LuxctlOn(*slave, {"param", "set", "1", "1.2345"});
        QCOMPARE(slave->nextLine(), QStringLiteral("2561=12345"));
        // This slave keeps the write at 0x0A01 and answers the read-back from
        // register 1, unlike the sensor: luxctl says the value did not stick.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines(), QStringList{"1 range scaling factor: wrote 1.2345, read back 1.0000: it did not stick"});
    }

    void rawFramesByteForByte_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("hex");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("written");
        for (const char* line : {"rtu", "modbus-tcp"}) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", line, name) << QString(line);
            };
            row("read") << QStringList{"010300000001"} << "01 03 00 00 00 01 84 0A" << Sealed("01030210E1") << "";
            row("write, echoed") << QStringList{"01 06 0A 05 FF FF"} << "01 06 0A 05 FF FF 9B A3"
                                 << "01 06 0A 05 FF FF 9B A3" << "2565=65535";
            row("exception") << QStringList{"01", "03", "0B", "01", "00", "01"} << Sealed("01030B010001")
                             << Sealed("018302") << "";
        }
    }

    void rawFramesByteForByte()
    {
        QFETCH(QStringList, hex);
        QFETCH(QString, request);
        QFETCH(QString, reply);
        QFETCH(QString, written);
        std::optional<Slave> slave = SlaveForRow();
        if (!slave)
            QSKIP("socat is not installed (scripts/setup installs it)");
        QVERIFY(slave->ready());
        const Run run = LuxctlOn(*slave, QStringList{"raw"} + hex);
        QCOMPARE(run.lines().mid(0, 2), (QStringList{"> " + request, "< " + reply}));
        if (!written.isEmpty())
            QCOMPARE(slave->nextLine(), written);
    }
};

QTEST_MAIN(TestE2eLuxctlIndependentStack)
#include "test_e2e_luxctl_independent_stack.moc"
