// The window's serial control and luxctl never drive one line at once, by
// whichever name each opens it: COM3 beside the program or the device it
// links to.
#include "luxctl_process.h"

#include "pty_pair.h"
#include "serial/mscomm.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

class TestLuxctlLines : public QObject {
    Q_OBJECT

private slots:
    void aLineTheWindowHoldsByItsLinkIsRefused()
    {
        QTemporaryDir dir;
        PtyPair pty;
        QVERIFY(pty.link(dir.path(), 3));
        MSComm comm;
        comm.setPortDirectory(dir.path());
        QVERIFY(comm.setCommPort(3));
        QVERIFY(comm.setPortOpen(true));

        const Run run = Luxctl({"read", "--port", pty.slavePath()});
        QCOMPARE(run.exitCode, 3);
        const QString holder = QStringLiteral("process %1 (%2) holds it")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(QCoreApplication::applicationName());
        QVERIFY2(run.err.contains(pty.slavePath().toUtf8()) && run.err.contains(holder.toUtf8()), run.err.constData());
    }

    void aLineLuxctlHoldsIsRefusedToTheWindowsLink()
    {
        QTemporaryDir dir;
        PtyPair pty;
        QVERIFY(pty.link(dir.path(), 3));
        QProcess poll;
        poll.start(QStringLiteral(LUXCTL_PROGRAM), {"poll", "--port", pty.slavePath(), "--period", "50", "--timeout", "20"});
        QVERIFY(poll.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(poll.canReadLine(), 5000); // a first reading: the line is open

        MSComm comm;
        comm.setPortDirectory(dir.path());
        QVERIFY(comm.setCommPort(3));
        QVERIFY(!comm.setPortOpen(true));
        poll.terminate();
        QVERIFY(poll.waitForFinished(3000));
        QVERIFY(comm.setPortOpen(true));
    }

    // A reply is taken as soon as it is whole by its length; bytes behind
    // it, found before the next request, make it a bad one in the count.
    void bytesBehindAReplyMakeItBad()
    {
        PtyPair pty;
        QProcess poll;
        poll.start(QStringLiteral(LUXCTL_PROGRAM), {"poll", "--port", pty.slavePath(), "--baud", "9600", "--count", "2",
                                                    "--period", "300", "--verbose", "--format", "csv"});
        const QByteArray request = QByteArray::fromHex("010300000001840A");
        const QByteArray reply = QByteArray::fromHex("010302000A3843"); // 10 lux
        QCOMPARE(pty.waitForBytes(8), request);
        pty.write(reply);
        pty.collectFor(50);
        pty.write(QByteArray::fromHex("0011"));
        QCOMPARE(pty.waitForBytes(8), request);
        pty.write(reply);

        QVERIFY(poll.waitForFinished(5000));
        QCOMPARE(poll.exitCode(), 0);
        const QByteArray err = poll.readAllStandardError();
        QVERIFY2(err.contains("< 00 11 (after the reply, dropped)\n") && err.contains("(1 good, 1 bad, 0 missed)"),
                 err.constData());
    }

    void aLineOnlyTheGroupMayOpenNamesDialout()
    {
        if (::geteuid() != 0)
            QSKIP("needs root, to hand the line to the group dialout and run luxctl as another user");
        const group* dialout = ::getgrnam("dialout");
        if (!dialout)
            QSKIP("this system has no group dialout");
        PtyPair pty;
        const QByteArray slave = QFile::encodeName(pty.slavePath());
        QVERIFY(::chown(slave.constData(), 0, dialout->gr_gid) == 0 && ::chmod(slave.constData(), 0660) == 0);
        // A copy of luxctl any user may run, wherever the build lies.
        QTemporaryDir dir;
        const QString luxctl = dir.filePath(QStringLiteral("luxctl"));
        QVERIFY(QFile::copy(QStringLiteral(LUXCTL_PROGRAM), luxctl));
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);

        QProcess process;
        process.setChildProcessModifier([] { // nobody, in no group
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(125);
        });
        process.start(luxctl, {"read", "--port", pty.slavePath()});
        QVERIFY(process.waitForFinished(10000));
        const QByteArray error = process.readAllStandardError();
        QCOMPARE(process.exitCode(), 3);
        QVERIFY2(error.contains("cannot open " + slave + ": permission denied") && error.contains("dialout group"),
                 error.constData());
    }
};

QTEST_GUILESS_MAIN(TestLuxctlLines)
#include "test_luxctl_lines.moc"
