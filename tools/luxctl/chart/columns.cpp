/*
 * Folds each reading into the column of its time and marks the gap columns as it goes. Readings
 * must come in time order, because joins and gaps are judged from the last good column alone.
 */
#include "luxctl/chart/columns.h"

#include <algorithm>

ColumnReduction::ColumnReduction(const PlotScale& scale) : scale_(scale), columns_(scale.plot.width())
{
}

void ColumnReduction::Add(const Reading& reading)
{
    const int index = scale_.ColumnOf(reading.time.msSinceEpoch);
    if (reading.status != Reading::Status::Good) {
        // Begins after the last good column, but never past this one: good in 5 and missed in 9
        // marks 6 to 9, while both in 5 marks 5.
        if (!gapStart_)
            gapStart_ = lastGoodColumn_ ? std::min(*lastGoodColumn_ + 1, index) : index;
        MarkGap(*gapStart_, index);
        gapStart_ = index; // marked so far: a long gap is marked once, not once per reading
        return;
    }
    Column& column = columns_[index];
    const std::uint16_t lux = *reading.lux;
    if (column.good == 0) {
        column.min = column.max = column.first = lux;
        // Must be read before gapStart_ is reset below.
        column.joinsPrevious = lastGoodColumn_ && !gapStart_;
    }
    column.min = std::min(column.min, lux);
    column.max = std::max(column.max, lux);
    column.last = lux;
    ++column.good;
    if (gapStart_)
        MarkGap(*gapStart_, index - 1);
    gapStart_.reset();
    lastGoodColumn_ = index;
}

void ColumnReduction::MarkGap(int first, int last)
{
    for (int index = first; index <= last; ++index)
        columns_[index].inGap = true;
}
