/*
 * Turns a reading log into a picture file by reading the log twice. The first pass gathers the
 * figures, from which the time span and the lux axis follow; only with that scale fixed can the
 * second pass reduce the readings to columns. The output is opened before either pass and
 * committed after painting, and each stage that fails puts a sentence in the outcome's error and
 * ends the work.
 */
#include "luxctl/chart/chart.h"

#include "luxctl/chart/chart_file.h"
#include "luxctl/chart/chart_painter.h"
#include "luxctl/chart/log_reader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

#include <algorithm>

namespace {

constexpr qint64 kLoneReadingSpanMs = 1000; // a lone reading sits in the middle of a second

QString CannotWrite(const QSaveFile& output)
{
    return QStringLiteral("cannot write %1: %2; choose another place for the picture.")
        .arg(output.fileName(), output.errorString());
}

// Opens the output first, so that an unwritable path is told before a long read.
QString OpenOutput(QSaveFile& output)
{
    // An empty string means no problem, here and in the other helpers that return an error
    // sentence.
    if (const QString problem = PictureFileProblem(output.fileName()); !problem.isEmpty())
        return problem;
    if (!output.open(QIODevice::WriteOnly))
        return CannotWrite(output);
    return {};
}

QString WritePicture(QSaveFile& output, const Chart& chart, QSize size)
{
    // The file name alone decides the format: SVG if it is named so, PNG otherwise.
    if (IsSvgPicture(output.fileName())) {
        QSvgGenerator svg;
        svg.setOutputDevice(&output);
        svg.setResolution(96); // one pixel of the picture is one CSS pixel in a browser
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setTitle(chart.title);
        QPainter painter(&svg);
        PaintChart(painter, chart);
    } else {
        // The inner block ends the painter before the image is saved, so that all drawing has
        // reached the pixels.
        QImage image(size, QImage::Format_RGB32);
        {
            QPainter painter(&image);
            PaintChart(painter, chart);
        }
        if (!image.save(&output, "PNG"))
            return CannotWrite(output);
    }
    // QSaveFile writes to a temporary file and puts it in place only here, so a failure earlier
    // leaves an existing picture untouched. Write errors met along the way also make commit fail,
    // which covers the SVG branch, where nothing else checks them.
    if (!output.commit())
        return CannotWrite(output);
    return {};
}

// Starts with a space, or is empty without bounds, so that it can follow "no good reading"
// directly in the error sentence.
QString SpanText(const TimeBounds& bounds)
{
    const auto text = [](qint64 ms) { return ReadingTimeText(ReadingTime::from(QDateTime::fromMSecsSinceEpoch(ms))); };
    if (bounds.from && bounds.to)
        return QStringLiteral(" from %1 to %2").arg(text(*bounds.from), text(*bounds.to));
    if (bounds.from)
        return QStringLiteral(" from %1 on").arg(text(*bounds.from));
    if (bounds.to)
        return QStringLiteral(" up to %1").arg(text(*bounds.to));
    return {};
}

} // namespace

ChartOutcome MakeChart(const ChartRequest& request)
{
    ChartOutcome outcome;
    QSaveFile output(request.outputPath);
    if (outcome.error = OpenOutput(output); !outcome.error.isEmpty())
        return outcome;

    // A reference into the outcome, so what is filled in below is returned with it, even when a
    // later step fails; the error has to be looked at first.
    Chart& chart = outcome.chart;
    const TimeBounds& bounds = request.bounds;
    const LogPass first = ReadLog(request.logPath, -1, [&](const Reading& reading) {
        if (bounds.Contains(reading.time.msSinceEpoch))
            chart.figures.Add(reading);
    });
    if (outcome.error = first.error; !outcome.error.isEmpty())
        return outcome;
    // Without a good reading there is no lowest or highest value to build the lux axis from.
    if (chart.figures.good == 0) {
        outcome.error = QStringLiteral("%1 has no good reading%2; %3.")
                            .arg(request.logPath, SpanText(bounds),
                                 bounds.from || bounds.to ? QStringLiteral("widen --from and --to")
                                                          : QStringLiteral("draw a log with good readings in it"));
        return outcome;
    }

    // A bound that was given wins over the readings, so the axis shows the whole span asked for
    // even where the log has nothing.
    qint64 fromMs = bounds.from.value_or(chart.figures.firstMs);
    qint64 toMs = bounds.to.value_or(chart.figures.lastMs);
    // The axis spans the readings, however short their span.
    if (toMs == fromMs) {
        // Both ends at 5000 ms become 4500 and 5500; without this the time axis would have no
        // width.
        fromMs -= kLoneReadingSpanMs / 2;
        toMs += kLoneReadingSpanMs / 2;
    }
    chart.title = request.title.isEmpty() ? QFileInfo(request.logPath).fileName() : request.title;
    chart.layout = LayoutFor(request.size);
    // Leaves three font heights for each lux step: a plot 360 pixels high with a 12 pixel font
    // gets at most 10. A very low plot still gets 2.
    const int luxTicks = std::max(2, chart.layout.plot.height() / (chart.layout.fontPixels * 3));
    chart.scale = {chart.layout.plot, fromMs, toMs, LuxAxisFor(chart.figures.min, chart.figures.max, luxTicks)};

    ColumnReduction reduction(chart.scale);
    // Hands over the end that the first pass reached, so that readings appended to the log
    // meanwhile do not fall outside a scale worked out without them.
    const LogPass second = ReadLog(request.logPath, first.end, [&](const Reading& reading) {
        if (bounds.Contains(reading.time.msSinceEpoch))
            reduction.Add(reading);
    });
    if (outcome.error = second.error; !outcome.error.isEmpty())
        return outcome;
    chart.columns = reduction.Columns();

    outcome.error = WritePicture(output, chart, request.size);
    return outcome;
}
