#include "serial/line_opening.h"

#include <QFileInfo>
#include <QLockFile>

QString LineDevice(const QString& name)
{
    const QString device = QFileInfo(name).canonicalFilePath();
    return device.isEmpty() ? name : device;
}

bool OpenLine(QSerialPort& port, const QString& name, int baud)
{
    port.setBaudRate(baud);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    port.setPortName(LineDevice(name));
    return port.open(QIODevice::ReadWrite);
}

std::optional<LineHolder> HolderOfLine(const QString& device)
{
#ifdef Q_OS_UNIX
    // Where and how QSerialPort names its lock files: the device without
    // "/dev/", each further '/' turned into '_', after "LCK.." in the first
    // of these directories that exists. They are Qt lock files.
    static const char* const kLockDirectories[] = {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                                                   "/tmp", "/var/tmp", "/var/lock/lockdev", "/run/lock"};
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(u'/', u'_');
    for (const char* directory : kLockDirectories) {
        const QLockFile lock(QString::fromLatin1(directory) + QLatin1String("/LCK..") + name);
        LineHolder holder;
        QString host;
        if (lock.getLockInfo(&holder.pid, &host, &holder.program))
            return holder;
    }
#else
    Q_UNUSED(device);
#endif
    return std::nullopt;
}
