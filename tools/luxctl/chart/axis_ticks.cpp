/*
 * Chooses round tick positions for the chart's two axes. The lux axis tries steps of a decimal
 * series until the range, widened outwards to whole steps, needs few enough of them. The time axis
 * takes its step from a fixed ascending table and then walks the multiples of that step in local
 * time, converting each back to UTC milliseconds.
 */
#include "luxctl/chart/axis_ticks.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr qint64 kMillisecond = 1;
constexpr qint64 kSecond = 1000 * kMillisecond;
constexpr qint64 kMinute = 60 * kSecond;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kDay = 24 * kHour;

constexpr std::array<qint64, 29> kTimeSteps{
    10 * kMillisecond, 20 * kMillisecond, 50 * kMillisecond, 100 * kMillisecond, 200 * kMillisecond, 500 * kMillisecond,
    kSecond, 2 * kSecond, 5 * kSecond, 10 * kSecond, 15 * kSecond, 30 * kSecond,
    kMinute, 2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute,
    kHour, 2 * kHour, 3 * kHour, 6 * kHour, 12 * kHour,
    kDay, 2 * kDay, 7 * kDay};

QString ClockFormat(qint64 step)
{
    if (step < kSecond) // "z": the fraction without its trailing zeros, 10:54:29.25
        return QStringLiteral("HH:mm:ss.z");
    if (step < kMinute)
        return QStringLiteral("HH:mm:ss");
    return step < kDay ? QStringLiteral("HH:mm") : QStringLiteral("MM-dd");
}

// Rounds towards minus infinity for a positive b, where plain division rounds towards zero: -7 by
// 2 gives -4, not -3.
qint64 FloorDiv(qint64 a, qint64 b)
{
    return a / b - (a % b < 0 ? 1 : 0);
}

} // namespace

LuxAxis LuxAxisFor(double min, double max, int maxTicks)
{
    if (max - min < 1.0) { // a flat line sits in the middle of a small range
        min -= 1.0;
        max += 1.0;
    }
    // Lux cannot be negative, so a flat line at 0 gets the range 0 to 1, not -1 to 1.
    min = std::max(0.0, min);
    const double rough = (max - min) / std::max(1, maxTicks);
    const double power = std::max(1.0, std::pow(10.0, std::floor(std::log10(rough)))); // lux are whole
    // For 120 to 870 with 5 ticks, rough is 150 and power 100. Step 100 needs 8 steps from 100 to
    // 900; step 200 needs 5 from 0 to 1000 and is taken.
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        const double step = factor * power;
        const double low = std::floor(min / step) * step;
        const double high = std::ceil(max / step) * step;
        if ((high - low) / step <= maxTicks)
            return {low, high, step};
    }
    return {0, max, max}; // not reached: ten times the rough step always fits
}

std::vector<TimeTick> TimeTicksFor(qint64 fromMs, qint64 toMs, int utcOffset, int maxTicks)
{
    qint64 step = kTimeSteps.back();
    // The table must ascend, since the first step that fits wins: 60 s with 6 ticks passes over 5
    // s (12) and takes 10 s (6).
    for (const qint64 each : kTimeSteps) {
        if ((toMs - fromMs) / each <= maxTicks) {
            step = each;
            break;
        }
    }
    // Round times of the local clock: multiples of the step counted from local midnight.
    const qint64 offsetMs = qint64(utcOffset) * kSecond;
    const QTimeZone zone(utcOffset);
    std::vector<TimeTick> ticks;
    QDate lastDate;
    // Negating before and after FloorDiv rounds up, so the first tick is never earlier than
    // fromMs.
    for (qint64 local = -FloorDiv(-(fromMs + offsetMs), step) * step; local - offsetMs <= toMs;
         local += step) {
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(local - offsetMs, zone);
        TimeTick tick{local - offsetMs, time.toString(ClockFormat(step)), {}};
        // lastDate starts as a null date, which differs from any real one, so the first tick is
        // always labelled with its date or year.
        if (step < kDay && time.date() != lastDate)
            tick.date = time.toString(QStringLiteral("yyyy-MM-dd"));
        else if (step >= kDay && time.date().year() != lastDate.year())
            tick.date = QString::number(time.date().year());
        lastDate = time.date();
        ticks.push_back(tick);
    }
    return ticks;
}
