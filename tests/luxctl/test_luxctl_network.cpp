// luxctl over the network kinds of line: ser2net in front of luxsim's
// terminal (raw and RFC 2217), and servers of the test's own for the faults a
// real device server shows only now and then.
#include "luxctl_process.h"
#include "loopback.h"
#include "scripted_server.h"
#include "ser2net_server.h"

#include "protocol/crc16.h"

#include <QTest>

namespace {

using Bytes = ScriptedServer::Bytes;
using Connection = ScriptedServer::Connection;

// Appends the CRC low byte first, as Modbus RTU sends it: a CRC of 0x1234 would add 34, then 12.
// It is worked out before either byte is pushed, so it covers the message alone.
Bytes Sealed(Bytes bytes)
{
    const std::uint16_t crc = modbus::Crc16Register(bytes);
    bytes.push_back(std::uint8_t(crc & 0xFF));
    bytes.push_back(std::uint8_t(crc >> 8));
    return bytes;
}

// A sensor's reply to a one-register read: 500 lux.
const Bytes kReply = Sealed({0x01, 0x03, 0x02, 0x01, 0xF4});

// Each value picks one branch of the handler in faultsOfTheServer().
enum class Fault { Silent, ClosesMidReply, BytesWithPauses, Garbage, GarbageOfAnExceptionsLength };

} // namespace

// Lets addColumn and QFETCH carry a Fault in a QVariant. The macro specializes a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Fault)

class TestLuxctlNetwork : public QObject {
    Q_OBJECT

private slots:
    void everyCommandOverRawTcp()
    {
        // Station 4 is not the station 1 that luxctl asks by default, so a command that dropped
        // --station would get no answer. The sensor is declared before the server, so it is there
        // first and goes last.
        Simulator sensor({"--baud", "19200", "--address", "4"});
        Ser2netServer server(sensor.device(), Ser2netServer::Accepter::Raw, QStringLiteral("19200n81"));
        QVERIFY(server.start());
        const QStringList on{"--port", server.url(), "--baud", "19200", "--station", "4"};

        const Run read = Luxctl(QStringList{"read"} + on);
        QCOMPARE(read.exitCode, 0);
        QVERIFY2(read.out.endsWith(" lux\n"), read.out.constData());

        const Run poll = Luxctl(QStringList{"poll", "--period", "100", "--count", "5", "--format", "csv"} + on);
        QCOMPARE(poll.exitCode, 0);
        // Five readings and the CSV header.
        QCOMPARE(poll.lines().size(), 6);
        QVERIFY2(poll.err.contains("(5 good, 0 bad, 0 missed)"), poll.err.constData());

        QCOMPARE(Luxctl(QStringList{"addr", "get"} + on).lines(), QStringList{"station 4"}); // no fixed length

        const Run set = Luxctl(QStringList{"param", "set", "2", "600"} + on);
        QCOMPARE(set.exitCode, 0);
        QCOMPARE(set.lines(), QStringList{"2 offset: wrote 600, read back 600: it stuck"});

        // The device server's rate holds whatever --bauds says: the sensor is found once, at the line's rate.
        const Run scan = Luxctl(QStringList{"scan", "--bauds", "9600,19200"} + on);
        QCOMPARE(scan.exitCode, 0);
        QCOMPARE(scan.lines(), QStringList{"station 4 at 19200 baud"});
    }

    // ser2net's port starts at 9600; luxsim answers only at 19200, so every
    // answer shows that luxctl set the port's rate.
    void readFromLuxsimOnTcp()
    {
        // Here luxsim itself is the TCP server, with neither ser2net nor a terminal between, and
        // luxctl needs no rate to read it.
        Simulator sensor({"--listen", "tcp://127.0.0.1:0"});
        const Run read = Luxctl({"read", "--port", sensor.device()});
        QCOMPARE(read.exitCode, 0);
        QVERIFY2(read.out.endsWith(" lux\n"), read.out.constData());
    }

    void rateSetOverRfc2217()
    {
        Simulator sensor({"--baud", "19200"});
        Ser2netServer server(sensor.device(), Ser2netServer::Accepter::Rfc2217, QStringLiteral("9600n81"));
        QVERIFY(server.start());

        const Run read = Luxctl({"read", "--port", server.url(), "--baud", "19200", "--verbose"});
        QCOMPARE(read.exitCode, 0);
        QVERIFY2(read.err.contains("< 01 03 02 "), read.err.constData());
        // The same port asked for at 9600, where luxsim does not answer. With the read before it,
        // this shows that the rate is set for each run and that the one left by the last run is
        // not relied on.
        QCOMPARE(Luxctl({"read", "--port", server.url(), "--baud", "9600", "--timeout", "200"}).exitCode, 4);

        // 0xFF in the request and in its echo: escaped on the way out, taken as one on the way in.
        const Run set = Luxctl({"param", "set", "2", "255", "--port", server.url(), "--baud", "19200"});
        QCOMPARE(set.exitCode, 0);
        // 255 goes out as the register bytes 00 FF, and FF is the byte that opens a telnet
        // command, which RFC 2217 builds on. Left single or doubled at either end, it would spoil
        // the frame and its CRC.
        QCOMPARE(set.lines(), QStringList{"2 offset: wrote 255, read back 255: it stuck"});

        // The right rate comes last, so the scan has to change the port's rate twice and pass two
        // silent rates before it finds the sensor; the short timeout keeps those two quick.
        const Run scan = Luxctl({"scan", "--port", server.url(), "--bauds", "9600,4800,19200", "--timeout", "200"});
        QCOMPARE(scan.exitCode, 0);
        QCOMPARE(scan.lines(), QStringList{"station 1 at 19200 baud"});
    }

    void rfc2217OnARawPort()
    {
        // Takes the connection and says nothing, so the telnet offers luxctl opens with stay
        // unanswered, as on a raw port.
        ScriptedServer server([](const Connection&, const Bytes&) {});
        const QString url = QString(server.url()).replace(QLatin1String("tcp:"), QLatin1String("rfc2217:"));
        const Run run = Luxctl({"read", "--port", url, "--timeout", "200"});
        // Exit 3, a port failure, and not 4: the run ends on the port before a sensor can be
        // blamed for its silence.
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.contains("does not set its port by RFC 2217; use tcp://127.0.0.1:"), run.err.constData());
    }

    void faultsOfTheServer_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("exitCode");
        // A piece of standard error. An empty one is found in any output, so the row that succeeds
        // asks nothing of it.
        QTest::addColumn<QString>("said");
        QTest::newRow("never answers") << Fault::Silent << 4 << "no reply from station 1 within 300 ms";
        QTest::newRow("closes mid-reply") << Fault::ClosesMidReply << 3 << "the connection to 127.0.0.1:";
        QTest::newRow("single bytes with pauses") << Fault::BytesWithPauses << 0 << "";
        QTest::newRow("garbage") << Fault::Garbage << 1 << "was cut short";
        QTest::newRow("garbage of an exception's length") << Fault::GarbageOfAnExceptionsLength << 1
                                                          << "is bad (bad CRC:";
    }

    void faultsOfTheServer()
    {
        QFETCH(Fault, fault);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        ScriptedServer server([fault](const Connection& connection, const Bytes&) {
            switch (fault) {
            case Fault::Silent: break;
            case Fault::ClosesMidReply:
                // Three of the reply's seven bytes: station, function and a byte count that
                // promises two bytes of data which never come.
                connection.write(Bytes(kReply.begin(), kReply.begin() + 3));
                connection.close();
                break;
            case Fault::BytesWithPauses:
                // Seven bytes with 40 ms between them put the last one at 6 * 40 = 240 ms, inside
                // the 300 ms timeout. On a serial line such a pause would end the frame; over a
                // network it must not, so longer pauses or a shorter timeout would change what is
                // tested.
                for (const std::uint8_t b : kReply) {
                    connection.write({b});
                    connection.pause(40);
                }
                break;
            // Seven bytes, just as many as the good reply has, so counting bytes would not tell
            // the two apart.
            case Fault::Garbage: connection.write({'h', 'e', 'l', 'l', 'o', '\r', '\n'}); break;
            // 83 is function 3 with the exception bit set and 02 the exception code; with the CRC
            // that makes a whole exception reply of five bytes. The CRC of 00 00 is wrong, so it
            // must be reported as bad and not believed as an exception.
            case Fault::GarbageOfAnExceptionsLength: connection.write({0x01, 0x83, 0x02, 0x00, 0x00}); break;
            }
        });
        const Run run = Luxctl({"read", "--port", server.url(), "--timeout", "300"});
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(said.toUtf8()), run.err.constData());
        // A failed read leaves standard output empty, so a script cannot take part of a reply for
        // a value.
        QCOMPARE(run.out, QByteArray(exitCode == 0 ? "500 lux\n" : ""));
    }

    // Bytes after a reply, in its segment and later, are dropped before the next request.
    void bytesLeftOver()
    {
        ScriptedServer server([](const Connection& connection, const Bytes&) {
            Bytes first = kReply;
            // AA BB leave in the same write as the reply; CC follows 30 ms later, well before the
            // next request at 200 ms. That covers bytes already read with the reply and bytes that
            // arrive between requests.
            first.insert(first.end(), {0xAA, 0xBB});
            connection.write(first);
            connection.pause(30);
            connection.write({0xCC});
        });
        const Run run = Luxctl({"poll", "--port", server.url(), "--period", "200", "--count", "3", "--verbose"});
        QCOMPARE(run.exitCode, 0);
        // Three good readings show that no leftover was put in front of the next reply, where it
        // would have shifted the frame.
        QVERIFY2(run.err.contains("(3 good, 0 bad, 0 missed)"), run.err.constData());
        QVERIFY2(run.err.contains("< AA BB (left over, dropped)") && run.err.contains("< CC (left over, dropped)"),
                 run.err.constData());
    }

    void connectionFailures_data()
    {
        // Host and port without a scheme, because the test tries each peer under both tcp and
        // rfc2217 and expects the same words from each.
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("said");
        const QString refused = QStringLiteral("127.0.0.1:%1").arg(FreeLoopbackPort());
        QTest::newRow("refused") << refused << QStringLiteral("cannot connect to %1: connection refused;").arg(refused);
        // A name too long for DNS: the resolver refuses it without asking a
        // name server, so the test stays on this machine.
        const QString label(60, u'x');
        // Each label of 60 is within DNS's limit of 63, but the whole is 5 * 60 + 5 dots + 7 = 312
        // characters, over the limit of 253 for a name.
        const QString name = QStringList{label, label, label, label, label, "invalid"}.join(u'.');
        QTest::newRow("a name that does not resolve")
            << name + ":502" << QStringLiteral("cannot find the host %1:502 (").arg(name);
    }

    void connectionFailures()
    {
        QFETCH(QString, peer);
        QFETCH(QString, said);
        for (const char* scheme : {"tcp", "rfc2217"}) {
            const Run run = Luxctl({"read", "--port", QStringLiteral("%1://%2").arg(scheme, peer)});
            QCOMPARE(run.exitCode, 3);
            QVERIFY2(run.err.contains(said.toUtf8()), run.err.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestLuxctlNetwork)
#include "test_luxctl_network.moc"
