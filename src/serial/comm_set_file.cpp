/*
 * Checks the file type before opening, then returns what commset::ReadCommSet makes of at most the
 * first 4096 bytes.
 */
#include "serial/comm_set_file.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr qint64 kCommSetReadLimit = 4096;

} // namespace

std::optional<commset::CommSetValues> ReadCommSetFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return commset::ReadCommSet(file.read(kCommSetReadLimit).toStdString());
}
