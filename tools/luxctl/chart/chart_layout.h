#pragma once

#include "luxctl/chart/axis_ticks.h"

#include <QRect>
#include <QSize>
#include <QtGlobal>

// Where each part of a chart of a given size goes. The text size follows the
// picture's size, so a large picture stays as legible as a small one.
struct ChartLayout {
    int fontPixels = 13;
    QRect title;
    QRect plot;    // one pixel column per column of readings
    QRect caption;
};
ChartLayout LayoutFor(QSize size);

// Maps times and lux onto the plot.
struct PlotScale {
    QRect plot;
    qint64 fromMs = 0;
    qint64 toMs = 1;
    LuxAxis lux;

    double XOfTime(qint64 ms) const;
    // The plot's pixel column, counted from its left, that holds time ms:
    // each covers an equal share of the span.
    int ColumnOf(qint64 ms) const;
    double XOfColumn(int column) const { return plot.left() + column + 0.5; }
    double YOfLux(double lux) const;
};
