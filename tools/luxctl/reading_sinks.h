#pragma once

#include "luxctl/output.h"
#include "luxctl/reading.h"

#include <cstdio>
#include <memory>
#include <vector>

// Where a poll's readings go: each sink is given every reading as it is
// taken (the terminal or a file in a format, a broker).
class ReadingSink {
public:
    virtual ~ReadingSink() = default;
    virtual void take(const Reading& reading) = 0;
};

using ReadingSinks = std::vector<std::unique_ptr<ReadingSink>>;

// A reading's line in `format`, without its line end: in text
// "2026-12-31T10:54:29.123+01:00 523 lux" (or the status for a reading not
// good), a CSV row, or its JSON.
QString ReadingLine(Format format, const Reading& reading);
// Whether a line is one that ReadingLine writes.
bool IsReadingLine(Format format, const QString& line);

// The readings as lines in `format` on `file`, each flushed as it is written;
// CSV with its header first.
std::unique_ptr<ReadingSink> FormattedReadings(Format format, std::FILE* file);
