#pragma once

#include "luxctl/reading.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>

// Writes a poll log into dir: the header, then one row per reading that
// readingAt gives for index 0 to count - 1, periodMs apart from start;
// tail is appended as it is (a row cut off, say).
inline QString WriteLog(const QTemporaryDir& dir, const QString& name, const QDateTime& start,
                        qint64 count, qint64 periodMs, const std::function<Reading(qint64)>& readingAt,
                        const QByteArray& tail = {})
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QByteArray(kCsvHeader) + '\n');
    for (qint64 index = 0; index < count; ++index) {
        Reading reading = readingAt(index);
        reading.time = ReadingTime::from(start.addMSecs(index * periodMs));
        file.write(CsvRow(reading).toUtf8() + '\n');
    }
    file.write(tail);
    return path;
}

inline Reading Good(std::uint16_t lux)
{
    return {{}, 1, Reading::Status::Good, lux};
}

inline Reading Failed(Reading::Status status)
{
    return {{}, 1, status, std::nullopt};
}
