#include "luxctl/chart/columns.h"

#include <algorithm>

ColumnReduction::ColumnReduction(qint64 fromMs, qint64 toMs, int width)
    : fromMs_(fromMs), spanMs_(std::max<qint64>(1, toMs - fromMs)), columns_(width)
{
}

int ColumnReduction::ColumnOf(qint64 ms) const
{
    const qint64 column = (ms - fromMs_) * qint64(columns_.size()) / spanMs_;
    return int(std::clamp<qint64>(column, 0, qint64(columns_.size()) - 1));
}

void ColumnReduction::Add(const Reading& reading)
{
    Column& column = columns_[ColumnOf(reading.time.toMSecsSinceEpoch())];
    if (reading.status != Reading::Status::Good) {
        column.hasFailed = true;
        failedSinceGood_ = true;
        return;
    }
    const std::uint16_t lux = *reading.lux;
    if (column.good == 0) {
        column.min = column.max = column.first = lux;
        column.joinsPrevious = !failedSinceGood_;
    }
    column.min = std::min(column.min, lux);
    column.max = std::max(column.max, lux);
    column.last = lux;
    ++column.good;
    failedSinceGood_ = false;
}
