#pragma once

#include "luxctl/chart/chart.h"

class QPainter;

// Draws the chart onto a painter sized as chart.layout was made for.
void PaintChart(QPainter& painter, const Chart& chart);
