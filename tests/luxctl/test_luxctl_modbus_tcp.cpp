// luxctl over modbus-tcp://: every command against luxsim listening for
// Modbus TCP, and the replies a gateway may get wrong from a server of the
// test's own.
#include "luxctl_process.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// luxsim serving Modbus TCP on a free port of loopback.
Simulator ModbusTcpSensor(const QStringList& arguments = {})
{
    // Port 0 leaves the choice of a free port to the system, so the real port is known only once
    // luxsim listens; the tests take the address from sensor.device() and never build it
    // themselves.
    return Simulator(QStringList{"--listen", "modbus-tcp://127.0.0.1:0"} + arguments);
}

// The arguments come by value, so the caller's list stays as it was and the port is appended to a
// copy, after the command and its own options.
QStringList Over(const QString& url, QStringList arguments)
{
    return arguments << QStringLiteral("--port") << url;
}

// A transaction id as on the wire: "00 01".
QByteArray IdHex(int id)
{
    // The mask keeps the id to 16 bits, so the id before 0 wraps to FFFF. For id 1: "1" is padded
    // to "0001", and the space put in at index 2 makes "00 01".
    return QByteArray::number(id & 0xFFFF, 16).rightJustified(4, '0').insert(2, ' ');
}

// A gateway of the test's own: it answers each request with the chunks it is
// given, 30 ms apart. In a chunk "TT TT" stands for the request's transaction
// id and "OO OO" for the one before it; the chunk "close" closes the
// connection.
class ScriptedGateway {
public:
    // Listens at once, so url() holds a real port as soon as the object exists. The lambdas keep
    // `this`, so the gateway must stay where it was built while luxctl talks to it.
    explicit ScriptedGateway(QStringList chunks) : chunks_(std::move(chunks))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            // The socket is also the context of the connection, so the lambda cannot run once the
            // socket is gone. The server owns the socket, and both go with the gateway.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }

    QString url() const { return QStringLiteral("modbus-tcp://127.0.0.1:%1").arg(server_.serverPort()); }
    // The bytes of the latest read only, since answer() replaces them each time; upper-case hex
    // with spaces, ready to compare with a frame written out in a test.
    QByteArray request() const { return request_.toHex(' ').toUpper(); }

private:
    // Runs from the event loop of the test's thread: the request is kept for request(), then a
    // timer is set for each chunk, and the call returns before a byte is sent.
    void answer(QTcpSocket* socket)
    {
        request_ = socket->readAll();
        // A Modbus TCP frame opens with its transaction id, high byte first: "00 01" gives 1. A
        // reply must carry the same id to count as the answer.
        const int transaction = request_.left(2).toHex().toInt(nullptr, 16);
        for (qsizetype i = 0; i < chunks_.size(); ++i) {
            // For transaction 1, "TT TT" becomes "00 01" and "OO OO" becomes "00 00". The word
            // "close" holds neither mark and passes through unchanged.
            const QByteArray chunk = chunks_[i].toLatin1().replace("TT TT", IdHex(transaction)).replace("OO OO", IdHex(transaction - 1));
            // Chunk 0 goes at the next turn of the loop, chunk 1 after 30 ms, and so on, so luxctl
            // meets them as separate pieces. The chunk is captured by value because the loop's own
            // is gone when the timer fires; with the socket as context, a timer left over after
            // the socket's end does nothing.
            QTimer::singleShot(30 * int(i), socket, [socket, chunk] {
                if (chunk == "close")
                    socket->disconnectFromHost();
                else
                    socket->write(QByteArray::fromHex(chunk));
            });
        }
    }

    QStringList chunks_;
    QTcpServer server_;
    QByteArray request_;
};

// After the id come protocol 0 and length 5, which counts the unit, the function, the byte count
// and two bytes of data: 08 AE is 8 * 256 + 174 = 2222. The older reply has the same shape with 04
// 57, 1111, so the number printed tells which one was taken.
const QString kReply2222 = "TT TT 00 00 00 05 01 03 02 08 AE";
const QString kOlderReply1111 = "OO OO 00 00 00 05 01 03 02 04 57";

} // namespace

class TestLuxctlModbusTcp : public QObject {
    Q_OBJECT

private slots:
    // The same output as on a serial line, each command on a sensor of its own.
    void everyCommand_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Across the two tables, 0 is a reading got, 1 a reply that came but was bad or an
        // exception, 3 a lost connection and 4 no reply in time.
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines"); // patterns
        QTest::newRow("read") << QStringList{"read", "--count", "3"} << 0
                              << QStringList{"^\\d+ lux$", "^register 1: 10000$", "^register 2: 500$"};
        QTest::newRow("poll") << QStringList{"poll", "--period", "500", "--count", "2", "--format", "csv"} << 0
                              << QStringList{"^time,lux,status$", "^[-0-9T:.Z]+,\\d+,good$", "^[-0-9T:.Z]+,\\d+,good$"};
        QTest::newRow("param set, read back") << QStringList{"param", "set", "2", "600"} << 0
                                              << QStringList{"^2 offset: wrote 600, read back 600: it stuck$"};
        QTest::newRow("addr get, at unit 250") << QStringList{"addr", "get"} << 0 << QStringList{"^station 1$"};
        QTest::newRow("addr set") << QStringList{"addr", "set", "9"} << 0
                                  << QStringList{"^station 1 now answers at 9$"};
        QTest::newRow("scan") << QStringList{"scan", "--bauds", "9600"} << 0
                              << QStringList{"^station 1 at 9600 baud$"};
        QTest::newRow("scan by station") << QStringList{"scan", "--bauds", "9600", "--stations", "1-3"} << 0
                                         << QStringList{"^station 1 at 9600 baud$"};
        // Modbus TCP carries no CRC, yet raw prints both frames with one, as on a serial line. In
        // the reply 27 10 is 10000, the same value the read row expects of register 1.
        QTest::newRow("raw") << QStringList{"raw", "01", "03", "00", "01", "00", "01"} << 0
                             << QStringList{"^> 01 03 00 01 00 01 D5 CA$", "^< 01 03 02 27 10 A2 78$", "^good 10000$"};
        // No patterns means that standard output must be empty, not that it goes unchecked: the
        // number of lines is compared too.
        QTest::newRow("no sensor at the station") << QStringList{"read", "--station", "2", "--timeout", "200"} << 4
                                                  << QStringList{};
        QTest::newRow("an exception") << QStringList{"read", "--start", "6"} << 1 << QStringList{};
    }

    void everyCommand()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        Simulator sensor = ModbusTcpSensor();
        const Run run = Luxctl(Over(sensor.device(), arguments));
        QTEST(run.exitCode, "exitCode");
        // The count is compared first: a failed QCOMPARE leaves the function, so the loop below
        // cannot index past the end of the output.
        QCOMPARE(run.lines().size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QVERIFY2(QRegularExpression(lines[i]).match(run.lines()[i]).hasMatch(), run.both().constData());
    }

    void verboseShowsTheFramesOnTheWire()
    {
        Simulator sensor = ModbusTcpSensor();
        const Run run = Luxctl(Over(sensor.device(), {"read", "--verbose"}));
        QCOMPARE(run.exitCode, 0);
        const QStringList frames = QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(frames.size(), 2);
        // Id 1, protocol 0 and length 6, then the six bytes it counts: unit 1, function 3, start
        // 0, one register. The reply is matched by pattern because its last two bytes are the
        // reading, which varies.
        QCOMPARE(frames[0], QStringLiteral("> 00 01 00 00 00 06 01 03 00 00 00 01"));
        QVERIFY(QRegularExpression("^< 00 01 00 00 00 05 01 03 02( [0-9A-F]{2}){2}$").match(frames[1]).hasMatch());
    }

    void aLostConnectionIsAPortFailure()
    {
        // The write is answered, then the sensor's end hangs up before the read-back.
        Simulator sensor = ModbusTcpSensor({"--fault", "hangup:1"});
        const Run run = Luxctl(Over(sensor.device(), {"param", "set", "2", "600"}));
        QCOMPARE(run.exitCode, 3);
        QVERIFY2(run.err.startsWith("luxctl: the connection to 127.0.0.1:") && run.err.contains("was lost"),
                 run.err.constData());
        QCOMPARE(Luxctl(Over(sensor.device(), {"read"})).exitCode, 0); // a new connection is served
    }

    void aPollRidesOutALostConnection()
    {
        Simulator sensor = ModbusTcpSensor({"--fault", "hangup:3"});
        QTemporaryDir dir;
        const QString log = dir.filePath("log.csv");
        const Run run = Luxctl(Over(sensor.device(), {"poll", "--period", "100", "--count", "30", "--output", log}));
        QCOMPARE(run.exitCode, 0);
        // Drops the CSV header, which leaves one row for each of the 30 ticks, those with no
        // reading included.
        const QStringList rows = FileLines(log).mid(1);
        QCOMPARE(rows.size(), 30);
        // Equal neighbours fold into one entry, so the test fixes the order of the states but not
        // how many ticks the outage takes. A row is time,lux,status, and section 2 is the status
        // even when lux is empty. isEmpty() must be asked first, as last() needs an element.
        QStringList runs; // "good" and "missed" runs in order
        for (const QString& row : rows)
            if (runs.isEmpty() || runs.last() != row.section(u',', 2))
                runs << row.section(u',', 2);
        QCOMPARE(runs, (QStringList{"good", "missed", "good"}));
        QVERIFY2(run.err.contains("was lost") && run.err.contains("the line is back after"), run.err.constData());
    }

    void repliesOfAGateway_data()
    {
        QTest::addColumn<QStringList>("chunks");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("error"); // a piece of stderr
        QTest::newRow("an older reply first, ours after") << QStringList{kOlderReply1111, kReply2222} << 0
                                                          << "2222 lux\n" << "(another request's, ignored)";
        // Both frames arrive in one write, so only the length field can part them: 6 bytes up to
        // and including the length, then the 5 it counts, 11 for each frame.
        QTest::newRow("both in one piece") << QStringList{kOlderReply1111 + ' ' + kReply2222} << 0 << "2222 lux\n"
                                           << "< 00 01 00 00 00 05 01 03 02 08 AE\n";
        QTest::newRow("an older reply alone") << QStringList{kOlderReply1111} << 4 << ""
                                              << "no reply from station 1 within 1000 ms";
        QTest::newRow("bytes after the reply") << QStringList{kReply2222 + " FF FF"} << 0 << "2222 lux\n"
                                               << "< FF FF (left over, dropped)";
        QTest::newRow("never answers") << QStringList{} << 4 << "" << "no reply from station 1 within 1000 ms";
        // Seven of the eleven bytes, then the close 30 ms later: the lost connection decides the
        // exit code, not the piece of a reply.
        QTest::newRow("closes mid-reply") << QStringList{"TT TT 00 00 00 05 01", "close"} << 3 << ""
                                          << "the connection to 127.0.0.1:";
        // Eight of eleven bytes with the connection left open. Something did come within the
        // timeout, so this is a bad reply, exit 1, and not a missing one, exit 4.
        QTest::newRow("cut short") << QStringList{"TT TT 00 00 00 05 01 03"} << 1 << "" << "was cut short";
        // The third and fourth bytes are the protocol id, which Modbus TCP fixes at 0; here they
        // are 56 78.
        QTest::newRow("not Modbus TCP") << QStringList{"12 34 56 78 9A BC DE F0"} << 1 << ""
                                        << "answered with bytes that are not Modbus TCP (12 34 56 78 9A BC DE F0)";
        // The id matches, so the frame is taken as the answer and found bad for its unit, where an
        // older id would have it ignored.
        QTest::newRow("another unit") << QStringList{"TT TT 00 00 00 05 02 03 02 08 AE"} << 1 << ""
                                      << "the reply to station 1 is bad (";
    }

    void repliesOfAGateway()
    {
        QFETCH(QStringList, chunks);
        ScriptedGateway gateway(chunks);
        const Run run = Luxctl(Over(gateway.url(), {"read", "--timeout", "1000", "--verbose"}));
        QTEST(run.exitCode, "exitCode");
        QTEST(QString::fromUtf8(run.out), "out");
        QFETCH(QString, error);
        QVERIFY2(run.err.contains(error.toUtf8()), run.err.constData());
    }

    void aPollTakesWhatIsNotModbusTcpForABadReading()
    {
        ScriptedGateway gateway({"12 34 56 78 9A BC DE F0"});
        const Run run = Luxctl(Over(gateway.url(), {"poll", "--period", "200", "--count", "3", "--format", "csv"}));
        QCOMPARE(run.exitCode, 1);
        const QStringList rows = run.lines().mid(1);
        QCOMPARE(rows.size(), 3);
        // A bad reading still gets its row, with the lux field left empty, and the poll goes on to
        // the next tick.
        for (const QString& row : rows)
            QVERIFY2(row.endsWith(",,bad"), qPrintable(row));
    }

    void theAddressReadGoesToUnit250()
    {
        // Unit FA is 250. The reply names station 7 although the request went to 250, so the
        // output can only come from the data.
        ScriptedGateway gateway({"TT TT 00 00 00 06 FA 25 02 07 00 01"});
        const Run run = Luxctl(Over(gateway.url(), {"addr", "get"}));
        QCOMPARE(gateway.request(), QByteArray("00 01 00 00 00 06 FA 25 02 00 00 01"));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines(), QStringList{"station 7"});
    }
};

QTEST_GUILESS_MAIN(TestLuxctlModbusTcp)
#include "test_luxctl_modbus_tcp.moc"
