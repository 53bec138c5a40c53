#pragma once

#include <QSerialPort>
#include <QString>

#include <optional>

// Opening a serial line so that no two programs drive it at once. QSerialPort
// locks the name it opens (a lock file in the system's lock directory), so a
// link such as COM3 beside the program and the device it points to would be
// two names for one line that do not refuse each other; the line is therefore
// always opened, and locked, by the device the name resolves to.

// The device that `name` stands for, every link followed; the name itself
// when it leads nowhere.
QString LineDevice(const QString& name);

// Opens `port` for reading and writing on the device that `name` resolves to,
// at `baud`, 8 data bits, no parity, 1 stop bit, no flow control.
bool OpenLine(QSerialPort& port, const QString& name, int baud);

// The process that holds `device` by its lock file: its pid and the program
// the file names (empty when it names none).
struct LineHolder {
    qint64 pid = 0;
    QString program;
};
std::optional<LineHolder> HolderOfLine(const QString& device);

#ifdef Q_OS_UNIX
// The lock file QSerialPort takes for `device` (a device path, links
// followed); empty when no lock directory takes one.
QString LineLockPath(const QString& device);
#endif
