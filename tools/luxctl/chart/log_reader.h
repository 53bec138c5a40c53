#pragma once

#include "luxctl/reading.h"

#include <QString>

#include <functional>

// One pass over a poll's CSV log: the header, then every complete row. A last
// line without its newline is a row still being written (or cut off) and is
// left out, so a log read while its poll runs gives what is complete.
struct LogPass {
    QString error;      // empty when every complete row was a reading
    qint64 end = 0;     // the bytes of the header and the rows read
};

// Calls onReading for each reading of the log at path, stopping at byte
// `limit` when it is not negative: a second pass over a growing log then
// reads exactly the rows of the first.
LogPass ReadLog(const QString& path, qint64 limit,
                const std::function<void(const Reading&)>& onReading);
