#pragma once

// luxctl run as a whole program against luxsim on a pseudo-terminal, as a
// user runs it from a shell.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <csignal>

// luxsim running for one test; ended by its pid when the test is done.
class Simulator {
public:
    explicit Simulator(const QStringList& arguments)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(LUXSIM_PROGRAM), arguments);
        while (!process_.canReadLine() && process_.waitForReadyRead(5000)) {
        }
        device_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    ~Simulator()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000))
                process_.kill();
            process_.waitForFinished();
        }
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The serial side of its terminal, for --port.
    QString device() const { return device_; }

private:
    QProcess process_;
    QString device_;
};

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QStringList lines() const { return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts); }
};

// Runs luxctl to its end.
inline Run Luxctl(const QStringList& arguments, int timeoutMs = 30000)
{
    QProcess process;
    process.start(QStringLiteral(LUXCTL_PROGRAM), arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    process.waitForFinished();
    Run run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The options that put luxctl on the simulator's line at 9600 baud.
inline QStringList On(const Simulator& simulator, QStringList arguments)
{
    return arguments << QStringLiteral("--port") << simulator.device() << QStringLiteral("--baud") << QStringLiteral("9600");
}
