// luxctl bridge between a COM name and a real ser2net in front of luxsim:
// luxctl, which opens the bridge's link as any serial port, gets its answers
// over the network; the link comes and goes with the bridge and never takes
// a name in use.
#include "bridge_process.h"
#include "loopback.h"
#include "luxctl_process.h"
#include "ser2net_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// luxctl read through the link at `baud`.
Run ReadThrough(const QString& link, const char* baud = "9600")
{
    // Runs luxctl to its end, so the port is closed again by the time the caller goes on.
    return Luxctl({"read", "--port", link, "--baud", baud});
}

// The figure itself is not checked; a clean exit and the unit at the end of the output are enough
// to show that an answer came through.
bool SaysLux(const Run& run) { return run.exitCode == 0 && run.out.endsWith(" lux\n"); }

// A pseudo-terminal's name that no terminal has now.
QString GoneTerminal()
{
    // Counts down from a high number, which a terminal opened during the test is unlikely to be
    // given. There is no lower bound, as the first free name ends the search.
    for (int n = 9999;; --n)
        if (!QFileInfo::exists(QStringLiteral("/dev/pts/%1").arg(n)))
            return QStringLiteral("/dev/pts/%1").arg(n);
}

} // namespace

// Each test makes its link in a temporary directory, so no real COM name is touched. Where bytes
// have to flow, the chain is luxctl, link, bridge, ser2net, luxsim; the tests about names and
// refusals do without a server, since the link does not depend on one. A test waits for the
// bridge's news on stderr before it looks at the link, because the bridge runs as a separate
// process and makes the link in its own time.
class TestLuxctlBridge : public QObject {
    Q_OBJECT

private slots:
    void carriesBytesBothWaysAndRemovesItsLinkWhenStopped_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void carriesBytesBothWaysAndRemovesItsLinkWhenStopped()
    {
        QFETCH(int, signal);
        Simulator sensor({"--baud", "9600"});
        Ser2netServer server(sensor.device(), Ser2netServer::Accepter::Raw, "9600n81");
        QVERIFY(server.start());
        QTemporaryDir dir;
        const QString link = dir.filePath("COM5");
        BridgeProcess bridge(link, server.url());
        QVERIFY2(bridge.linked(), qPrintable(bridge.news()));
        QVERIFY(QFile::symLinkTarget(link).startsWith("/dev/pts/"));

        for (int k = 0; k < 2; ++k) { // a port opened, closed and opened again
            const Run read = ReadThrough(link);
            QVERIFY2(SaysLux(read), read.both().constData());
        }
        // stop() gives -1 for a bridge that had to be killed or crashed, so 0 also proves that the
        // signal was handled in order.
        QCOMPARE(bridge.stop(signal), 0);
        // isSymLink rather than exists: a link left behind would dangle once its terminal is gone,
        // and exists would call it absent.
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY2(bridge.news().contains("removed"), qPrintable(bridge.news()));
    }

    void rfc2217CarriesTheRateThePortIsSetTo()
    {
        // The sensor hears only 19200 baud; ser2net opens its port at 9600.
        Simulator sensor({"--baud", "19200"});
        Ser2netServer server(sensor.device(), Ser2netServer::Accepter::Rfc2217, "9600n81");
        QVERIFY(server.start());
        QTemporaryDir dir;
        const QString link = dir.filePath("COM5");
        BridgeProcess bridge(link, server.url());
        QVERIFY2(bridge.linked(), qPrintable(bridge.news()));

        const Run fast = ReadThrough(link, "19200");
        QVERIFY2(SaysLux(fast), fast.both().constData());
        // The wrong rate has to fail, or the read before would prove nothing about the rate being
        // passed on. The read after it shows that the line recovers when the rate is set back.
        QCOMPARE(ReadThrough(link, "9600").exitCode, 4);
        const Run again = ReadThrough(link, "19200");
        QVERIFY2(SaysLux(again), again.both().constData());
    }

    void aNameInUseIsRefusedAndLeftAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a file") << "file";
        QTest::newRow("a link to a live terminal") << "live";
        QTest::newRow("a dangling link to an adapter") << "adapter";
    }

    void aNameInUseIsRefusedAndLeftAsItWas()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString name = dir.filePath("COM5");
        // Started for all three rows, though only "live" points at it. It has to stay in scope to
        // the end, as its terminal goes when it is destroyed.
        Simulator other({});
        if (kind == "file") {
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
        } else {
            const QString target = kind == "live" ? other.device() : QStringLiteral("/dev/ttyUSB-unplugged");
            QVERIFY(QFile::link(target, name));
        }
        const QString before = QFileInfo(name).isSymLink() ? QFile::symLinkTarget(name) : QString();

        BridgeProcess bridge(name, QStringLiteral("tcp://127.0.0.1:%1").arg(FreeLoopbackPort()));
        // exitCode() gives -1 while the bridge still runs, so 3 means it gave up by itself.
        QCOMPARE(bridge.exitCode(), 3);
        QVERIFY2(bridge.news().contains(name + " is in use"), qPrintable(bridge.news()));
        // For the plain file both sides are empty strings; there the content check below does the
        // work.
        QCOMPARE(QFileInfo(name).isSymLink() ? QFile::symLinkTarget(name) : QString(), before);
        if (kind == "file") {
            QFile file(name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("mine"));
        }
    }

    void aStaleLinkIsReplacedAndSaidSo()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath("COM5");
        const QString gone = GoneTerminal();
        // The target comes first, then the link's name. Like the unplugged adapter's link this one
        // dangles, but it points to a pseudo-terminal, and that is what allows the bridge to
        // replace it.
        QVERIFY(QFile::link(gone, name));
        BridgeProcess bridge(name, QStringLiteral("tcp://127.0.0.1:%1").arg(FreeLoopbackPort()));
        QVERIFY2(bridge.linked(), qPrintable(bridge.news()));
        QVERIFY2(bridge.news().contains("replaced " + name + ", a stale link to " + gone), qPrintable(bridge.news()));
        QVERIFY(QFile::symLinkTarget(name) != gone);
    }

    void aComNameGoesBesideTheProgramAlsoWhileTheServerIsAway()
    {
        // A copy of luxctl in a program directory of its own, as the package
        // puts it beside the window.
        QTemporaryDir dir;
        const QString luxctl = dir.filePath("luxctl");
        QVERIFY(QFile::copy(QStringLiteral(LUXCTL_PROGRAM), luxctl));
        // The bare name has no directory, so the bridge puts the link beside its own program; the
        // copy keeps it inside dir.
        BridgeProcess bridge("COM7", QStringLiteral("tcp://127.0.0.1:%1").arg(FreeLoopbackPort()), luxctl);
        QVERIFY2(bridge.says("trying again every second"), qPrintable(bridge.news()));
        const QString link = dir.filePath("COM7");
        QVERIFY(QFileInfo(link).isSymLink());
        // Nobody hears the port: the request is dropped, not kept for later.
        QCOMPARE(ReadThrough(link).exitCode, 4);
        QCOMPARE(bridge.stop(SIGTERM), 0);
        QVERIFY(!QFileInfo(link).isSymLink());
    }

    void aServerStartedLaterOrRestartedIsReachedAgain()
    {
        Simulator sensor({"--baud", "9600"});
        Ser2netServer server(sensor.device(), Ser2netServer::Accepter::Raw, "9600n81");
        QTemporaryDir dir;
        const QString link = dir.filePath("COM5");
        // The URL is taken before the server runs, so the server's port has to be settled on
        // construction and stay the same over start, stop and start.
        BridgeProcess bridge(link, server.url());
        QVERIFY2(bridge.says("trying again every second"), qPrintable(bridge.news()));

        QVERIFY(server.start());
        const QString connected = QStringLiteral("connected to 127.0.0.1:%1.").arg(server.port());
        QVERIFY2(bridge.says(connected), qPrintable(bridge.news()));
        QVERIFY2(SaysLux(ReadThrough(link)), qPrintable(bridge.news()));

        server.stop();
        QVERIFY2(bridge.says("was lost"), qPrintable(bridge.news()));
        QVERIFY(server.start());
        // news() keeps all that was said since the start, so waiting for `connected` a second time
        // would succeed at once on the old message. The full stop matters too: "trying again every
        // second" does not match.
        QVERIFY2(bridge.says(" again."), qPrintable(bridge.news()));
        const Run read = ReadThrough(link);
        QVERIFY2(SaysLux(read), read.both().constData());
    }

    void aUserOfTheGroupDialoutOpensTheBridgeOfAnother()
    {
        if (::geteuid() != 0)
            QSKIP("needs root, to run the bridge as the service does and luxctl as another user");
        const group* dialout = ::getgrnam("dialout");
        if (!dialout)
            QSKIP("this system has no group dialout");
        Simulator sensor({"--baud", "9600"});
        Ser2netServer server(sensor.device(), Ser2netServer::Accepter::Raw, "9600n81");
        QVERIFY(server.start());
        QTemporaryDir dir; // a luxctl and a link any user may reach
        // QTemporaryDir makes its directory for the owner alone, so without this the other user
        // could reach neither the program nor the link.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        const QString luxctl = dir.filePath("luxctl");
        QVERIFY(QFile::copy(QStringLiteral(LUXCTL_PROGRAM), luxctl));
        BridgeProcess bridge(dir.filePath("COM5"), server.url());
        QVERIFY2(bridge.linked(), qPrintable(bridge.news()));

        QProcess read;
        // Copied to a plain value, so that the child, between fork and exec, has no need to look
        // anything up.
        const gid_t group = dialout->gr_gid;
        read.setChildProcessModifier([group] { // nobody, in the group dialout only
            // The user id goes last: once root is given up, the groups can no longer be changed. A
            // failure ends the child with 125, so it cannot pass for a successful read made as
            // root.
            if (::setgroups(1, &group) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(125);
        });
        read.start(luxctl, {"read", "--port", dir.filePath("COM5"), "--baud", "9600"});
        QVERIFY(read.waitForFinished(30000));
        const QByteArray out = read.readAllStandardOutput();
        QVERIFY2(read.exitCode() == 0 && out.endsWith(" lux\n"), (out + read.readAllStandardError()).constData());
    }

    void refusesWhatNoByteBridgeCanCarry_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("says");
        QTest::newRow("Modbus TCP") << QStringList{"COM5", "modbus-tcp://127.0.0.1:502"} << "--port modbus-tcp://";
        QTest::newRow("a serial port") << QStringList{"COM5", "/dev/ttyS0"} << "is a serial port";
        QTest::newRow("no URL") << QStringList{"COM5"} << "takes a port name";
        QTest::newRow("not a URL") << QStringList{"COM5", "tcp://127.0.0.1"} << "is not a line URL";
    }

    void refusesWhatNoByteBridgeCanCarry()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        QTemporaryDir dir;
        // COM5 would be created beside the program, so the copy has a directory to itself where a
        // stray link would show.
        const QString luxctl = dir.filePath("luxctl");
        QVERIFY(QFile::copy(QStringLiteral(LUXCTL_PROGRAM), luxctl));
        const Run run = RunProgram(luxctl, QStringList{"bridge"} + arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(says.toUtf8()) && run.out.isEmpty(), run.err.constData());
        // QDir::System is needed to list dangling links, which is what a link left by an ended
        // bridge would be.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"luxctl"});
    }
};

QTEST_MAIN(TestLuxctlBridge)
#include "test_luxctl_bridge.moc"
