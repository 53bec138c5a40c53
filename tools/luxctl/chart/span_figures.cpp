/*
 * Keeps running figures, so that no reading has to be stored.
 */
#include "luxctl/chart/span_figures.h"

#include <algorithm>

void SpanFigures::Add(const Reading& reading)
{
    const qint64 ms = reading.time.msSinceEpoch;
    // Count() does not include this reading yet. Were the counters raised first, a first reading
    // after 1970 would leave firstMs at 0.
    if (Count() == 0 || ms < firstMs) {
        firstMs = ms;
        utcOffset = reading.time.utcOffsetSeconds;
    }
    if (Count() == 0 || ms > lastMs)
        lastMs = ms;

    switch (reading.status) {
    case Reading::Status::Good: {
        const std::uint16_t lux = *reading.lux;
        min = good ? std::min(min, lux) : lux;
        max = good ? std::max(max, lux) : lux;
        luxSum += lux;
        ++good;
        break;
    }
    case Reading::Status::Bad:
        ++bad;
        break;
    case Reading::Status::Missed:
        ++missed;
        break;
    }
}
