#include "serial/line_opening.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QString LineDevice(const QString& name)
{
    const QString device = QFileInfo(name).canonicalFilePath();
    return device.isEmpty() ? name : device;
}

namespace {

#ifdef Q_OS_UNIX
// Where and how QSerialPort names its lock files: the device without
// "/dev/", each further '/' turned into '_', after "LCK.." in the first of
// these directories that exists. They are Qt lock files.
const char* const kLockDirectories[] = {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                                        "/tmp",      "/var/tmp",   "/var/lock/lockdev", "/run/lock"};

QString LockFileName(const QString& device)
{
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(u'/', u'_');
    return QLatin1String("/LCK..") + name;
}
#endif

} // namespace

std::optional<LineHolder> HolderOfLine(const QString& device)
{
#ifdef Q_OS_UNIX
    const QString name = LockFileName(device);
    for (const char* directory : kLockDirectories) {
        const QLockFile lock(QString::fromLatin1(directory) + name);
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

#ifdef Q_OS_UNIX
QString LineLockPath(const QString& device)
{
    // The first directory that can be read and holds the lock or can take it.
    const QString name = LockFileName(device);
    for (const char* directory : kLockDirectories) {
        const QString path = QString::fromLatin1(directory) + name;
        const bool taken = access(QFile::encodeName(path).constData(), F_OK) == 0;
        if (access(directory, R_OK) == 0 && (taken || access(directory, W_OK) == 0))
            return path;
    }
    return {};
}
#endif
