#pragma once

#include "luxctl/reading.h"

#include <QtGlobal>

#include <cstdint>
#include <vector>

// The readings of one pixel column of the plot, reduced while the log is read
// so that memory stays flat however long it is.
struct Column {
    int good = 0;
    std::uint16_t min = 0; // min, max, first and last of the good readings
    std::uint16_t max = 0;
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    // The line comes in from the previous good reading: no bad or missed
    // reading lies between it and this column's first.
    bool joinsPrevious = false;
    bool hasFailed = false; // a bad or missed reading fell here
};

// Spreads the span [fromMs, toMs] over `width` columns, each covering an
// equal share of time, and reduces the readings of a log in time order.
class ColumnReduction {
public:
    ColumnReduction(qint64 fromMs, qint64 toMs, int width);

    void Add(const Reading& reading);
    int ColumnOf(qint64 ms) const;
    const std::vector<Column>& Columns() const { return columns_; }

private:
    qint64 fromMs_;
    qint64 spanMs_;
    std::vector<Column> columns_;
    bool failedSinceGood_ = true; // nothing before the first reading to join
};
