// Our frames and luxsim's replies checked against libmodbus, a Modbus stack
// written elsewhere. As a slave it drops every frame that is not correct RTU
// (a bad CRC included), so each answer it gives vouches for the window's
// request; as a master it accepts only well-formed replies from luxsim.
#include "rtu_slave_line.h"


#include <modbus.h>

#include <array>
#include <cerrno>
#include <memory>

namespace {

const QString kSocat = QStringLiteral(SOCAT_PROGRAM);

// The window on COM1 of the slave's line.
struct WindowOnRtuSlave {
    LineToRtuSlave line{QStringLiteral("COM1")};
    std::unique_ptr<frmMain> window;

    WindowOnRtuSlave()
    {
        if (!line.ready)
            return;
        line.dir.writeCommSet("1,9600\r\n");
        window = std::make_unique<frmMain>(line.dir.path());
    }
    frmMain& operator*() { return *window; }
};

struct ModbusClose {
    void operator()(modbus_t* ctx) const
    {
        modbus_close(ctx);
        modbus_free(ctx);
    }
};
using ModbusMaster = std::unique_ptr<modbus_t, ModbusClose>;

// A libmodbus RTU master for station 1 on the device; null if it cannot connect.
ModbusMaster ConnectMaster(const QString& device)
{
    ModbusMaster ctx(modbus_new_rtu(QFile::encodeName(device).constData(), 9600, 'N', 8, 1));
    if (!ctx || modbus_set_slave(ctx.get(), 1) != 0 || modbus_connect(ctx.get()) != 0)
        return nullptr;
    return ctx;
}

} // namespace

class TestE2eIndependentStack : public QObject {
    Q_OBJECT

private slots:
    void libmodbusAnswersTheWindowsReads()
    {
        if (kSocat.isEmpty())
            QSKIP("socat is not installed (scripts/setup installs it)");
        BoxRecorder boxes;
        WindowOnRtuSlave w;
        QVERIFY(w.window);

        QVERIFY(PressAndAwaitReply(*w, "comDoOnce"));
        QVERIFY(IsOneRegisterReply(ShownReply(*w), 0x01));
        QCOMPARE(FirstWord(ShownReply(*w)), 4321);
        QCOMPARE(TextOf(*w, "txtValue(0)"), QStringLiteral("4321"));

        const QStringList parameters{"1.0000", "500", "700", "4000", "65535"};
        for (int row = 0; row < 5; ++row) {
            SetText(*w, Row("txtsetValue", row), "");
            QVERIFY(PressAndAwaitReply(*w, Row("cmdREAD", row)));
            QCOMPARE(TextOf(*w, Row("txtsetValue", row)), parameters[row]);
        }
        QVERIFY(boxes.boxes.isEmpty());
    }

    void libmodbusTakesTheWindowsWrites_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written"); // register=value as the slave then holds it
        QTest::newRow("row 0, scaled by 10000") << 0 << "1.2345" << "2561=12345";
        QTest::newRow("row 2") << 2 << "654" << "2563=654";
        QTest::newRow("row 4, the largest value") << 4 << "65535" << "2565=65535";
    }

    void libmodbusTakesTheWindowsWrites()
    {
        QFETCH(int, row);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        if (kSocat.isEmpty())
            QSKIP("socat is not installed (scripts/setup installs it)");
        BoxRecorder boxes;
        WindowOnRtuSlave w;
        QVERIFY(w.window);

        SetText(*w, Row("txtsetValue", row), typed);
        QVERIFY(PressAndAwaitReply(*w, Row("cmdSet", row)));
        QCOMPARE(w.line.slave.nextLine(), written);
        QCOMPARE(ShownReply(*w), QByteArray::fromHex(TextOf(*w, "txtCommand").toLatin1())); // the echo
        QVERIFY(boxes.boxes.isEmpty());
    }

    void libmodbusReadsAndWritesLuxsim()
    {
        ChildProcess luxsim; // at 9600 baud, since there is no comm.set beside it
        luxsim.start(QStringLiteral(LUXSIM_PROGRAM), {});
        const QString device = luxsim.nextLine();
        QVERIFY(!device.isEmpty());
        const ModbusMaster master = ConnectMaster(device);
        QVERIFY2(master, modbus_strerror(errno));

        std::array<std::uint16_t, 5> parameters{};
        QCOMPARE(modbus_read_registers(master.get(), 1, 5, parameters.data()), 5);
        QCOMPARE(parameters, (std::array<std::uint16_t, 5>{10000, 500, 700, 4000, 65535}));

        std::uint16_t lux = 0;
        QCOMPARE(modbus_read_input_registers(master.get(), 0, 1, &lux), 1);
        QVERIFY2(IsPlausibleLux(lux), qPrintable(QString::number(lux)));

        QCOMPARE(modbus_write_register(master.get(), 0x0A03, 654), 1);
        std::uint16_t third = 0;
        QCOMPARE(modbus_read_registers(master.get(), 3, 1, &third), 1);
        QCOMPARE(third, std::uint16_t(654));

        // A register beyond the map: the standard exception reply.
        QCOMPARE(modbus_read_registers(master.get(), 200, 1, &third), -1);
        QCOMPARE(errno, EMBXILADD);
    }
};

QTEST_MAIN(TestE2eIndependentStack)
#include "test_e2e_independent_stack.moc"
