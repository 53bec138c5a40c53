#pragma once

#include "check.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// The input written as the file `name` in a folder the process keeps, for a
// target whose code reads a file; its path.
inline QString WriteInputFile(const QString& name, const std::uint8_t* data, std::size_t size)
{
    static const QTemporaryDir directory; // lives as long as the process
    Check(directory.isValid(), "a folder for the input's file");
    const QString path = directory.filePath(name);
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate)
              && file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size),
          "the input's file written");
    return path;
}
