#include "serial/port_naming.h"

#include <QDir>
#include <QFileInfo>

QString PortLocation(int n, const QString& programDirectory)
{
#ifdef Q_OS_WIN
    Q_UNUSED(programDirectory);
    return QStringLiteral("COM%1").arg(n);
#else
    const QString link = QDir(programDirectory).filePath(QStringLiteral("COM%1").arg(n));
    if (QFileInfo::exists(link) || QFileInfo(link).isSymLink())
        return link;
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}
