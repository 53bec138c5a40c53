#pragma once

// Other programs in tests: waiting for them with the event loop running, a
// helper process that lives as long as its test, and a program run to its end.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <climits>

// Runs the event loop until condition holds or the timeout passes.
template <typename Condition>
bool WaitUntil(Condition condition, int timeoutMs = 3000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QTest::qWait(2);
    return condition();
}

// A helper process for one test, ended by its pid when the test is done.
class ChildProcess {
public:
    ChildProcess() { process_.setProcessChannelMode(QProcess::ForwardedErrorChannel); }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void start(const QString& program, const QStringList& arguments) { process_.start(program, arguments); }
    // The next line on its standard output, running the event loop while it
    // waits; empty when none came in time.
    QString nextLine(int timeoutMs = 5000)
    {
        WaitUntil([this] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }, timeoutMs);
        return QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    // SIGTERM, then SIGKILL if it does not end.
    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

// What a program run to its end left: its exit code (-1 when it crashed or
// did not end in time) and its output.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QByteArray both() const { return out + err; }
    QStringList lines() const { return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts); }
};

// Runs the program with its standard input closed, killed when it does not
// end within timeoutMs (-1: no limit). The event loop runs meanwhile, so a
// server of the test's own in this thread keeps serving it.
inline Run RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                      const QString& workingDirectory = {}, int timeoutMs = 30000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    process.closeWriteChannel();
    if (!WaitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs < 0 ? INT_MAX : timeoutMs))
        process.kill();
    process.waitForFinished();
    Run run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
