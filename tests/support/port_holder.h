#pragma once

#include <QProcess>
#include <QString>

// Holds a serial port from a second process, the way another program would:
// Qt's lock file then refuses anyone else the port. Released when destroyed.
class PortHolder {
public:
    explicit PortHolder(const QString& portPath);
    ~PortHolder();

    bool holding() const { return holding_; }

private:
    QProcess process_;
    bool holding_ = false;
};
