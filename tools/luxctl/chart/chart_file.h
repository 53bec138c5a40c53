#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// The pictures luxctl-chart writes, by their file name: PNG or SVG. Shared
// with luxctl poll --chart, which checks its picture before it starts.
inline bool IsSvgPicture(const QString& path)
{
    return QFileInfo(path).suffix().compare(u"svg", Qt::CaseInsensitive) == 0;
}

// Why a picture cannot go to `path` (a name of another kind, a folder that is
// not there or not writable), or nothing.
inline QString PictureFileProblem(const QString& path)
{
    const QFileInfo file(path);
    if (!IsSvgPicture(path) && file.suffix().compare(u"png", Qt::CaseInsensitive) != 0)
        return QStringLiteral("%1 is no picture luxctl-chart writes; give a name ending in .png or .svg.").arg(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return QStringLiteral("cannot write %1: the folder %2 is not there or not writable; choose another.")
            .arg(path, QDir::toNativeSeparators(folder.filePath()));
    return {};
}
