#pragma once

#include "luxctl/chart/chart_layout.h"
#include "luxctl/reading.h"

#include <cstdint>
#include <optional>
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
    // Within a gap: a bad or missed reading fell here, or the column lies
    // between such a reading and the good reading on either side of it.
    bool inGap = false;
};

// Reduces the readings of a log, in time order, to the plot's columns.
class ColumnReduction {
public:
    explicit ColumnReduction(const PlotScale& scale);

    void Add(const Reading& reading);
    const std::vector<Column>& Columns() const { return columns_; }

private:
    void MarkGap(int first, int last);

    PlotScale scale_;
    std::vector<Column> columns_;
    std::optional<int> lastGoodColumn_;
    std::optional<int> gapStart_; // in a gap not yet ended by a good reading: where its marks end
};
