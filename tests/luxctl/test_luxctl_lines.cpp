// The window's serial control and luxctl never drive one line at once, by
// whichever name each opens it: COM3 beside the program or the device it
// links to.
#include "luxctl_process.h"

#include "pty_pair.h"
#include "serial/mscomm.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(TestLuxctlLines)
#include "test_luxctl_lines.moc"
