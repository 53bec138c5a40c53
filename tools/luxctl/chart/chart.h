#pragma once

#include "luxctl/chart/chart_layout.h"
#include "luxctl/chart/columns.h"
#include "luxctl/chart/span_figures.h"

#include <QSize>
#include <QString>

#include <vector>

struct ChartRequest {
    QString logPath;
    QString outputPath; // ends in .png or .svg
    QString title;      // empty: the log's file name
    TimeBounds bounds;
    QSize size{1200, 600};
};

// Everything a picture shows, kept so that a test can check the picture.
struct Chart {
    QString title;
    SpanFigures figures;
    ChartLayout layout;
    PlotScale scale;
    std::vector<Column> columns; // one per pixel column of the plot
};

struct ChartOutcome {
    QString error; // one sentence; nothing was written then
    Chart chart;
};

// Reads the log twice, first for the span and the caption's figures, then
// reducing it to the plot's columns, and writes the picture.
ChartOutcome MakeChart(const ChartRequest& request);
