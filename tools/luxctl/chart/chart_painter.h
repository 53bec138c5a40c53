#pragma once

#include "luxctl/chart/chart.h"

#include <QColor>

class QPainter;

inline const QColor kLineColor(0x1F, 0x5F, 0xBF);
inline const QColor kGapColor(0xF6, 0xD0, 0xD0); // behind the columns of a gap

// The caption under the plot: min, max, mean lux and the count of each status.
QString CaptionText(const SpanFigures& figures);

// Draws the chart onto a painter sized as chart.layout was made for.
void PaintChart(QPainter& painter, const Chart& chart);
