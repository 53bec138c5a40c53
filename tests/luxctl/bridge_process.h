#pragma once

// luxctl bridge running for one test, as a user or the service starts it;
// its news on stderr kept for the test to read. Ended by its pid.
#include "processes.h"

#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <csignal>

class BridgeProcess {
public:
    // `program`: the luxctl to run, such as a copy in a program directory.
    BridgeProcess(const QString& link, const QString& url, const QString& program = QStringLiteral(LUXCTL_PROGRAM))
        : link_(link)
    {
        process_.start(program, {QStringLiteral("bridge"), link, url});
    }
    ~BridgeProcess() { stop(SIGKILL); }
    BridgeProcess(const BridgeProcess&) = delete;
    BridgeProcess& operator=(const BridgeProcess&) = delete;

    // Waits until stderr has said `text`, or the bridge has ended.
    bool says(const QString& text, int timeoutMs = 10000)
    {
        return WaitUntil([&] { return news().contains(text) || process_.state() == QProcess::NotRunning; }, timeoutMs)
               && news().contains(text);
    }
    // Whether the link is up: it says so once it is made.
    bool linked() { return says(QStringLiteral(" is the port (")) && QFileInfo(link_).isSymLink(); }

    QString news()
    {
        news_ += QString::fromLocal8Bit(process_.readAllStandardError());
        return news_;
    }

    // Sends the signal and waits for the end: the exit code, or -1 when it
    // did not end in order.
    int stop(int signal)
    {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), signal);
            if (!process_.waitForFinished(10000)) {
                process_.kill();
                process_.waitForFinished();
                return -1;
            }
        }
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    // The exit code once it has ended by itself, -1 when it is still running.
    int exitCode()
    {
        process_.waitForFinished(10000);
        return process_.state() == QProcess::NotRunning && process_.exitStatus() == QProcess::NormalExit
                   ? process_.exitCode()
                   : -1;
    }

private:
    QString link_;
    QString news_;
    QProcess process_;
};
