#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// The lux axis: from low to high in steps of 1, 2 or 5 times a power of ten,
// both ends on a step, covering [min, max] with at most maxTicks steps.
struct LuxAxis {
    double low = 0;
    double high = 1;
    double step = 1;
};
LuxAxis LuxAxisFor(double min, double max, int maxTicks);

// A tick of the time axis: its time, the clock text (the date for steps of a
// day and more), and under it the date (the year) where that changes, also
// at the first tick.
struct TimeTick {
    qint64 ms = 0;
    QString clock;
    QString date;
};

// Ticks on round times of the local clock at utcOffset seconds (every 10 ms
// to 7 days, the smallest step giving at most maxTicks) within [fromMs, toMs].
std::vector<TimeTick> TimeTicksFor(qint64 fromMs, qint64 toMs, int utcOffset, int maxTicks);
