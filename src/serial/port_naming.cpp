#include "serial/port_naming.h"

#include <QDir>
#include <QFileInfo>

QString PortLocation(int n, const QString& programDirectory, const QString& deviceDirectory)
{
    const QString name = QStringLiteral("COM%1").arg(n);
#ifdef Q_OS_WIN
    Q_UNUSED(programDirectory);
    Q_UNUSED(deviceDirectory);
    return name;
#else
    // A dangling link counts too: opening it then fails as the device is missing.
    for (const QString& directory : {programDirectory, deviceDirectory}) {
        const QString candidate = QDir(directory).filePath(name);
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            return candidate;
    }
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}
