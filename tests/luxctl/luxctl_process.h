#pragma once

// luxctl run as a whole program against luxsim on a pseudo-terminal, as a
// user runs it from a shell.
#include "processes.h"

#include <QFile>
#include <QString>
#include <QStringList>

// luxsim running for one test; ended by its pid when the test is done.
class Simulator {
public:
    explicit Simulator(const QStringList& arguments)
    {
        process_.start(QStringLiteral(LUXSIM_PROGRAM), arguments);
        device_ = process_.nextLine();
    }

    // The serial side of its terminal, for --port.
    QString device() const { return device_; }

    // Ends it as SIGTERM does: the terminal hangs up and its link goes.
    void stop() { process_.stop(); }

private:
    ChildProcess process_;
    QString device_;
};

// Runs luxctl to its end.
inline Run Luxctl(const QStringList& arguments, int timeoutMs = 30000)
{
    return RunProgram(QStringLiteral(LUXCTL_PROGRAM), arguments, QProcessEnvironment::systemEnvironment(), {},
                      timeoutMs);
}

// The options that put luxctl on the simulator's line at 9600 baud.
inline QStringList On(const Simulator& simulator, QStringList arguments)
{
    return arguments << QStringLiteral("--port") << simulator.device() << QStringLiteral("--baud") << QStringLiteral("9600");
}

// The lines of a text file, blank ones left out.
inline QStringList FileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}
