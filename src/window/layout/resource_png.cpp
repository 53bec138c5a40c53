#include "window/layout/resource_png.h"

#include <QImageReader>

QPixmap ResourcePng(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false); // only a plug-in named for PNG would be asked
    return QPixmap::fromImage(reader.read());
}
