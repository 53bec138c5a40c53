/*
 * Starts the luxsim program as a child process and talks to it from outside, through a terminal
 * device or a TCP socket, as a real master would. The first line on its stdout tells where to
 * connect, so a test reads that line before it opens anything. Requests then go out and replies
 * come back through OpenPort or Client, both of which bound their waits. What else the program
 * shows is checked through its exit code, stderr, request log and the symbolic link it makes.
 */
#include "luxsim/reply_bytes.h"
#include "protocol/requests.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Station 1, function 3, one register from register 0, then the CRC, low byte first.
const QByteArray kQuery = QByteArray::fromHex("010300000001840A");
constexpr int kReplyLength = modbus::ReadReplyLength(1);

// luxsim running for one test; killed if the test did not end it.
class RunningSimulator {
public:
    explicit RunningSimulator(const QStringList& arguments)
    {
        // Returns before the program is ready; SerialPath does the waiting.
        process_.start(QStringLiteral(LUXSIM_PROGRAM), arguments);
    }
    // A failed QVERIFY returns from the test at once, so this is what ends the program on that
    // path. Waiting after the kill keeps QProcess from being destroyed while its child still runs.
    ~RunningSimulator()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // The first line on stdout: the serial side of its terminal, or the URL it listens on.
    QString SerialPath()
    {
        // Ends at a whole line, at the program's exit or after 5 seconds without output. In the
        // last two cases the result is usually empty, which callers check for. The line is
        // consumed, so a later read of stdout shows only what came after it.
        while (!process_.canReadLine() && process_.waitForReadyRead(5000)) {
        }
        return QString::fromLocal8Bit(process_.readLine()).trimmed();
    }

    QProcess& Process() { return process_; }

private:
    QProcess process_;
};

// The port opened as the window opens it: raw, 8 data bits, at `speed`.
class OpenPort {
public:
    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, and O_NONBLOCK
    // makes a read without data fail with EAGAIN instead of stalling past the timeout.
    explicit OpenPort(const QString& path, speed_t speed = B9600)
        : fd_(open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        termios settings{};
        if (fd_ >= 0 && tcgetattr(fd_, &settings) == 0) {
            // In cooked mode the terminal could act on binary bytes: a 03 in the reply is the
            // usual interrupt character, and the 0A that ends the query could go out as 0D 0A.
            cfmakeraw(&settings);
            // The simulator compares this speed with its own baud rate, so it decides whether a
            // request is heard.
            cfsetspeed(&settings, speed);
            tcsetattr(fd_, TCSANOW, &settings);
        }
    }
    ~OpenPort()
    {
        if (fd_ >= 0)
            close(fd_);
    }

    bool IsOpen() const { return fd_ >= 0; }
    bool Send(const QByteArray& bytes)
    {
        // A partial write counts as failure; nothing is retried.
        return write(fd_, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Up to `count` bytes, waiting at most `timeoutMs`; stops early at a hang-up.
    QByteArray Receive(int count, int timeoutMs = 3000)
    {
        QByteArray received;
        QElapsedTimer timer;
        timer.start();
        while (received.size() < count && !timer.hasExpired(timeoutMs)) {
            pollfd fd{fd_, POLLIN, 0};
            // The maximum matters because poll takes a negative timeout as "wait for ever". On a
            // timeout or an interrupted call the loop condition decides whether to go on.
            if (poll(&fd, 1, int(std::max<qint64>(0, timeoutMs - timer.elapsed()))) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                received.append(buffer, n);
            } else if (n == 0 || errno != EAGAIN) {
                hungUp_ = true;
                break;
            }
        }
        return received;
    }

    bool HungUp() const { return hungUp_; }

private:
    int fd_;
    // Set only inside Receive and never cleared, so a test has to call Receive before HungUp can
    // report anything.
    bool hungUp_ = false;
};

QByteArray LineBytes(const modbus::Frame& frame)
{
    return QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
}

bool HasValidCrc(const QByteArray& reply)
{
    return luxsim::HasValidCrc(luxsim::Bytes(reply.begin(), reply.end()));
}

// Station 1, function 3 and two data bytes, at the exact length. The illuminance itself is left
// open, as it changes with time.
bool IsValidReply(const QByteArray& reply)
{
    return reply.size() == kReplyLength && reply.startsWith(QByteArray::fromHex("010302")) && HasValidCrc(reply);
}

// CLOCK_MONOTONIC is shared by all processes of the system, which lets these times be compared
// with those in the simulator's request log.
qint64 MonotonicNanos()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

bool LinkIsGone(const QString& link)
{
    // exists() follows the link and is false for a dangling one, so isSymLink is needed to notice
    // a link that was left behind.
    return !QFileInfo(link).isSymLink() && !QFileInfo::exists(link);
}

// The port in a URL luxsim printed for --listen SCHEME://127.0.0.1:0; 0 when it printed something else.
quint16 ListeningPort(const QString& url, const QString& scheme)
{
    // Anchored at both ends, so "tcp" does not match a modbus-tcp URL. toUShort gives 0 for a
    // number above 65535, the same answer as no match.
    const auto match = QRegularExpression("^" + scheme + "://127\\.0\\.0\\.1:(\\d+)$").match(url);
    return match.hasMatch() ? match.captured(1).toUShort() : 0;
}

// A client of luxsim's TCP port.
class Client {
public:
    // Only begins to connect. No event loop runs in these tests, so the waitFor calls in the other
    // methods are what move the socket along.
    explicit Client(quint16 port) { socket_.connectToHost(QStringLiteral("127.0.0.1"), port); }

    bool Connected() { return socket_.waitForConnected(5000); }
    bool Send(const QByteArray& bytes) { return socket_.write(bytes) == bytes.size() && socket_.waitForBytesWritten(); }
    // Up to `count` bytes, waiting at most `timeoutMs`; stops early when luxsim closes the connection.
    QByteArray Receive(int count, int timeoutMs = 3000)
    {
        QElapsedTimer timer;
        timer.start();
        while (socket_.bytesAvailable() < count && socket_.state() == QAbstractSocket::ConnectedState &&
               !timer.hasExpired(timeoutMs))
            socket_.waitForReadyRead(int(std::max<qint64>(1, timeoutMs - timer.elapsed())));
        return socket_.read(count);
    }
    bool ClosedByPeer()
    {
        // The state is looked at first because waitForDisconnected returns false on a socket that
        // is already closed.
        return socket_.state() == QAbstractSocket::UnconnectedState || socket_.waitForDisconnected(3000);
    }
    void Close() { socket_.disconnectFromHost(); }

private:
    QTcpSocket socket_;
};

} // namespace

class TestProcess : public QObject {
    Q_OBJECT

private slots:
    void answersOnItsLinkUntilTerminated()
    {
        // Declared before the simulator and so destroyed after it: the program has ended by the
        // time its directory is removed.
        QTemporaryDir dir;
        const QString link = dir.filePath("COM1");
        const QString log = dir.filePath("requests.log");
        // The target does not exist, so the link dangles; luxsim has to replace it rather than
        // fail because the name is taken.
        QVERIFY(QFile::link(dir.filePath("unplugged"), link)); // a stale link from an earlier run

        RunningSimulator simulator({"--link", link, "--baud", "0", "--log-requests", log});
        const QString serialPath = simulator.SerialPath();
        QVERIFY(!serialPath.isEmpty());
        QCOMPARE(QFileInfo(link).symLinkTarget(), serialPath);

        QList<qint64> sentAt;
        for (int opening = 0; opening < 2; ++opening) { // closing the port must not hang up the line
            OpenPort port(link);
            QVERIFY(port.IsOpen());
            // Taken before the send, so the logged time of the first byte cannot be earlier.
            sentAt << MonotonicNanos();
            QVERIFY(port.Send(kQuery));
            const QByteArray reply = port.Receive(kReplyLength);
            QVERIFY2(IsValidReply(reply), reply.toHex(' ').constData());
            QVERIFY(port.Receive(1, 50).isEmpty()); // nothing after the reply
        }

        // Sends SIGTERM. Dying of the signal would be reported as CrashExit, so NormalExit with
        // code 0 shows that luxsim caught it and shut down in order, removing its link.
        simulator.Process().terminate();
        QVERIFY(simulator.Process().waitForFinished(5000));
        QCOMPARE(simulator.Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(simulator.Process().exitCode(), 0);
        QVERIFY(LinkIsGone(link));
        // SerialPath took the first line; there must be no second.
        QVERIFY(simulator.Process().readAllStandardOutput().isEmpty());

        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(logFile.readAll()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QRegularExpression line("^(\\d+) 01 03 00 00 00 01 84 0A$");
        for (int i = 0; i < lines.size(); ++i) {
            const auto match = line.match(lines[i]);
            QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
            const qint64 firstByte = match.captured(1).toLongLong();
            QVERIFY(firstByte >= sentAt[i]);
            // Request i was heard before request i + 1 was sent. The last has no upper bound, and
            // testing for it first keeps the index in range.
            QVERIFY(i + 1 == lines.size() || firstByte < sentAt[i + 1]);
        }
    }

    void takesWireTimeAtTheStoredBaud()
    {
        QTemporaryDir dir;
        QFile settings(dir.filePath("comm.set"));
        // The file has to be complete before luxsim starts. Only --link names this directory, so
        // the settings are found beside the link.
        QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write("1,4800\r\n") == 8);
        settings.close();
        const QString link = dir.filePath("COM1");

        RunningSimulator simulator({"--link", link});
        QVERIFY(!simulator.SerialPath().isEmpty());
        OpenPort port(link, B4800);
        // Started before the send, so it cannot measure too little. At 10 bits a character takes
        // 2.083 ms at 4800 baud, and 18.5 of them take 38.54 ms. Only a lower bound is checked,
        // since a busy machine can only add time.
        QElapsedTimer timer;
        timer.start();
        QVERIFY(port.Send(kQuery));
        QVERIFY(IsValidReply(port.Receive(kReplyLength)));
        // 8 request characters, 3.5 of silence and 7 reply characters at 4800 baud: 38.5 ms.
        QVERIFY2(timer.nsecsElapsed() >= 38'500'000, qPrintable(QString::number(timer.nsecsElapsed())));
    }

    void hearsOnlyAPortAtItsBaud()
    {
        RunningSimulator simulator({"--baud", "19200", "--verbose"});
        const QString serialPath = simulator.SerialPath();
        QVERIFY(!serialPath.isEmpty());
        {
            // The block closes this port before the device is opened again at the matching speed.
            OpenPort port(serialPath, B9600);
            QVERIFY(port.Send(kQuery));
            QVERIFY(port.Receive(1, 200).isEmpty());
        }
        OpenPort port(serialPath, B19200);
        QVERIFY(port.Send(kQuery));
        QVERIFY(IsValidReply(port.Receive(kReplyLength)));

        simulator.Process().terminate();
        QVERIFY(simulator.Process().waitForFinished(5000));
        // Read after the program has ended, when its stderr is complete.
        const QString said = QString::fromLocal8Bit(simulator.Process().readAllStandardError());
        QVERIFY2(said.startsWith("unheard 01 03 00 00 00 01 84 0A (port at 9600 baud, sensors at 19200)\n"
                                 "request 01 03 00 00 00 01 84 0A\n"),
                 qPrintable(said));
    }

    void severalSensorsShareTheLine()
    {
        RunningSimulator simulator({"--baud", "0", "--address", "3", "--address", "9"});
        OpenPort port(simulator.SerialPath());
        for (const std::uint8_t station : {3, 9}) {
            QVERIFY(port.Send(LineBytes(modbus::ReadRequest(station, modbus::kReadHoldingRegisters, 1, 1))));
            const QByteArray reply = port.Receive(kReplyLength);
            QVERIFY2(reply.startsWith(char(station)) && HasValidCrc(reply), reply.toHex(' ').constData());
        }
        // Every sensor answers this request, whatever its own address. The two replies overlap on
        // the line, so eight bytes arrive, the length of one reply, but with a broken checksum.
        QVERIFY(port.Send(LineBytes(modbus::AddressReadRequest())));
        const QByteArray collided = port.Receive(8);
        QVERIFY2(collided.size() == 8 && !HasValidCrc(collided), collided.toHex(' ').constData());
    }

    void hangupFaultPullsTheAdapter()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("COM2");
        RunningSimulator simulator({"--link", link, "--baud", "0", "--fault", "hangup:1"});
        QVERIFY(!simulator.SerialPath().isEmpty());

        OpenPort port(link);
        QVERIFY(port.Send(kQuery));
        QVERIFY(IsValidReply(port.Receive(kReplyLength)));
        // The result does not matter; the call is there to run into the hang-up, which comes after
        // the whole reply.
        port.Receive(1);
        QVERIFY(port.HungUp());

        // No terminate here: on a terminal the hang-up ends the program by itself, with code 0. A
        // listening simulator keeps running, as hangupFaultClosesTheClientsConnection shows.
        QVERIFY(simulator.Process().waitForFinished(5000));
        QCOMPARE(simulator.Process().exitCode(), 0);
        QVERIFY(LinkIsGone(link));
    }

    // Like a device server: one client at a time, the next served once the last has gone.
    void servesRtuOverTcpOneClientAtATime()
    {
        // Port 0 lets the system choose a free one, which the printed URL then names.
        RunningSimulator simulator({"--listen", "tcp://127.0.0.1:0", "--baud", "0"});
        const quint16 port = ListeningPort(simulator.SerialPath(), "tcp");
        QVERIFY(port != 0);
        Client first(port);
        QVERIFY(first.Connected() && first.Send(kQuery));
        QVERIFY(IsValidReply(first.Receive(kReplyLength)));

        Client second(port);
        QVERIFY(second.Connected() && second.Send(kQuery)); // taken by the system, waiting to be accepted
        // Silence while the first client is connected. The request is not lost: it waits in the
        // socket and is answered after first.Close().
        QVERIFY(second.Receive(1, 200).isEmpty());
        first.Close();
        QVERIFY(IsValidReply(second.Receive(kReplyLength)));
    }

    void hangupFaultClosesTheClientsConnection()
    {
        RunningSimulator simulator({"--listen", "tcp://127.0.0.1:0", "--baud", "0", "--fault", "hangup:1"});
        const quint16 port = ListeningPort(simulator.SerialPath(), "tcp");
        QVERIFY(port != 0);
        Client first(port);
        QVERIFY(first.Connected() && first.Send(kQuery));
        QVERIFY(IsValidReply(first.Receive(kReplyLength)));
        QVERIFY(first.ClosedByPeer());

        Client next(port); // still listening
        QVERIFY(next.Connected() && next.Send(kQuery));
        QVERIFY(IsValidReply(next.Receive(kReplyLength)));
    }

    void listensOnlyOnLoopbackUnlessTold()
    {
        RunningSimulator simulator({"--listen", "modbus-tcp://0.0.0.0:0"});
        QVERIFY(simulator.Process().waitForFinished(5000));
        // Refused at startup with the same exit code as a wrong command line, and without a URL on
        // stdout.
        QCOMPARE(simulator.Process().exitCode(), 2);
        const QByteArray said = simulator.Process().readAllStandardError();
        QVERIFY2(said.startsWith("luxsim: 0.0.0.0 is not a loopback address; give --listen-any"), said.constData());
        QVERIFY(simulator.Process().readAllStandardOutput().isEmpty());
    }

    void aWrongCommandLineIsOneSentence_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("said");
        QTest::newRow("unknown option") << QStringList{"--adress", "2"}
                                        << QByteArray("luxsim: unknown option '--adress'; see 'luxsim --help'.\n");
        QTest::newRow("a value refused") << QStringList{"--baud=fast"}
                                         << QByteArray("luxsim: --baud does not take 'fast'; see 'luxsim --help'.\n");
    }

    void aWrongCommandLineIsOneSentence()
    {
        QFETCH(QStringList, arguments);
        // A plain QProcess is enough, as the program ends by itself and prints no place to connect
        // to.
        QProcess simulator;
        simulator.start(QStringLiteral(LUXSIM_PROGRAM), arguments);
        QVERIFY(simulator.waitForFinished(5000));
        QCOMPARE(simulator.exitCode(), 2);
        // Compared byte for byte, so a second line or a missing newline fails.
        QTEST(simulator.readAllStandardError(), "said");
    }

    // mbpoll, a Modbus TCP client written elsewhere, reads the illuminance and parameter 1.
    void mbpollReadsTheLuxRegister()
    {
        const QString mbpoll = QStandardPaths::findExecutable(QStringLiteral("mbpoll"));
        if (mbpoll.isEmpty())
            QSKIP("mbpoll is not installed (scripts/setup installs it)");
        RunningSimulator simulator({"--listen", "modbus-tcp://127.0.0.1:0"});
        const quint16 port = ListeningPort(simulator.SerialPath(), "modbus-tcp");
        QVERIFY(port != 0);
        QProcess client;
        // Reads holding registers (-t 4) of unit 1, two of them from register 0, counted from zero
        // (-0), and polls once (-1) instead of repeating.
        client.start(mbpoll, {"-m", "tcp", "-p", QString::number(port), "-a", "1", "-t", "4", "-0", "-r", "0", "-c",
                              "2", "-1", "127.0.0.1"});
        QVERIFY(client.waitForFinished(10000));
        const QString out = QString::fromLocal8Bit(client.readAllStandardOutput());
        QCOMPARE(client.exitCode(), 0);
        const auto lux = QRegularExpression("^\\[0\\]:\\s+(\\d+)$", QRegularExpression::MultilineOption).match(out);
        QVERIFY2(lux.hasMatch() && lux.captured(1).toInt() > 0, qPrintable(out));
        // Parameter 1 is 0x2710 = 10000 by default, a fixed value that shows the second register
        // is in its place.
        QVERIFY2(QRegularExpression("^\\[1\\]:\\s+10000$", QRegularExpression::MultilineOption).match(out).hasMatch(),
                 qPrintable(out));
    }
};

// QProcess and QTcpSocket need an application object, which QTEST_APPLESS_MAIN would not create.
QTEST_GUILESS_MAIN(TestProcess)
#include "test_process.moc"
