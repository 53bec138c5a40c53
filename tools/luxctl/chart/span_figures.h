#pragma once

#include "luxctl/reading.h"

#include <QtGlobal>

#include <cstdint>
#include <optional>

// The times a chart shows, in milliseconds since the epoch; an open end takes
// the log's first or last reading.
struct TimeBounds {
    std::optional<qint64> from;
    std::optional<qint64> to;

    bool Contains(qint64 ms) const { return (!from || ms >= *from) && (!to || ms <= *to); }
};

// What the caption says of the readings in the span, gathered in the first pass.
struct SpanFigures {
    int good = 0;
    int bad = 0;
    int missed = 0;
    std::uint16_t min = 0; // min, max and mean only when good > 0
    std::uint16_t max = 0;
    qint64 luxSum = 0;
    qint64 firstMs = 0;    // the earliest and latest reading, of any status
    qint64 lastMs = 0;
    int utcOffset = 0;     // seconds, of the earliest reading: the axis shows its local time

    void Add(const Reading& reading);
    int Count() const { return good + bad + missed; }
    double Mean() const { return good ? double(luxSum) / good : 0.0; }
};
