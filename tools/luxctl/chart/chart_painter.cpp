/*
 * Paints a finished Chart through a QPainter, taking positions from the layout's rectangles and
 * the PlotScale, and the sizes of text and margins from fontPixels. The order of the calls stacks
 * the parts: the grid lies lowest, the gaps cover it, the frame goes over the gaps and the line of
 * readings over the frame. The helpers leave their last pen and brush on the painter, so a new
 * step has to set what it needs.
 */
#include "luxctl/chart/chart_painter.h"

#include "luxctl/chart/axis_ticks.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>

#include <vector>

namespace {

const QColor kInk(0x30, 0x30, 0x30);
const QColor kGrid(0xE2, 0xE2, 0xE2);

// The style hint asks for another sans serif face where the named one is not installed. Sizes are
// in pixels, not points, so the text keeps its proportion to the layout whatever the device's
// resolution.
QFont FontOf(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The offset is in seconds: 3600 gives UTC+01:00. A zone of fixed offset has no daylight time, so
// its standard name is the right one.
QString OffsetText(int utcOffset)
{
    return QTimeZone(utcOffset).displayName(QTimeZone::StandardTime, QTimeZone::OffsetName);
}

// Neighbouring gap columns are filled as one rectangle, which leaves no seams between them. With
// columns 3, 4 and 5 in a gap, start is 3 and end stops at 6, so the band is 3 pixels wide.
void PaintGaps(QPainter& painter, const Chart& chart)
{
    const QRect& plot = chart.layout.plot;
    const auto& columns = chart.columns;
    for (int start = 0; start < int(columns.size());) {
        if (!columns[start].inGap) {
            ++start;
            continue;
        }
        int end = start;
        while (end < int(columns.size()) && columns[end].inGap)
            ++end;
        painter.fillRect(QRect(plot.left() + start, plot.top(), end - start, plot.height()), kGapColor);
        start = end;
    }
}

void PaintLuxAxis(QPainter& painter, const Chart& chart)
{
    const QRect& plot = chart.layout.plot;
    const int font = chart.layout.fontPixels;
    const LuxAxis& lux = chart.scale.lux;
    // Half a step of slack keeps the top line when repeated addition lands just above lux.high:
    // for 0 to 500 in steps of 100 the limit is 550, so 500 is drawn and 600 is not. The step must
    // be above 0, or the loop would not end.
    for (double value = lux.low; value <= lux.high + lux.step / 2; value += lux.step) {
        const double y = chart.scale.YOfLux(value);
        painter.setPen(kGrid);
        // QRect::right() is the last pixel inside, so one more reaches the plot's outer edge.
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right() + 1, y));
        painter.setPen(kInk);
        painter.drawText(QRectF(0, y - font, plot.left() - font / 2, 2 * font),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(value, 'f', 0));
    }
    painter.drawText(QRectF(0, plot.top() - 2 * font, plot.left() - font / 2, 1.5 * font),
                     Qt::AlignRight | Qt::AlignBottom, QStringLiteral("lux"));
}

void PaintTimeAxis(QPainter& painter, const Chart& chart)
{
    const QRect& plot = chart.layout.plot;
    const int font = chart.layout.fontPixels;
    // Allows a tick for each seven text sizes of width, and at least two. A picture of 1200x600
    // has 13 pixel text and a plot 1096 wide, so 1096 / 91 gives 12.
    const int maxTicks = std::max(2, plot.width() / (font * 7));
    const auto ticks = TimeTicksFor(chart.scale.fromMs, chart.scale.toMs, chart.figures.utcOffset, maxTicks);
    for (const TimeTick& tick : ticks) {
        const double x = chart.scale.XOfTime(tick.ms);
        painter.setPen(kGrid);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom() + 1));
        painter.setPen(kInk);
        const QRectF label(x - 4 * font, plot.bottom() + font / 2, 8 * font, 1.4 * font);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, tick.clock);
        painter.drawText(label.translated(0, 1.4 * font), Qt::AlignHCenter | Qt::AlignTop, tick.date);
    }
    // The clock and date lines end about 3.3 text sizes below the plot, so the axis name starts
    // just under them.
    const QRectF name(plot.left(), plot.bottom() + 3.4 * font, plot.width(), 1.4 * font);
    painter.drawText(name, Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("local time (%1)").arg(OffsetText(chart.figures.utcOffset)));
}

// A line through each run of good readings; a bad or missed reading ends the
// run, so the line never bridges it. A run of one reading's height would be a
// line of no length, so it shows as a dot.
void PaintReadings(QPainter& painter, const Chart& chart)
{
    const PlotScale& scale = chart.scale;
    // Empty columns are skipped here, so that the line can run straight across them when readings
    // lie several pixels apart.
    std::vector<int> withReadings;
    for (int index = 0; index < int(chart.columns.size()); ++index)
        if (chart.columns[index].good > 0)
            withReadings.push_back(index);

    QPainterPath path;
    std::vector<QPointF> dots;
    for (std::size_t each = 0; each < withReadings.size(); ++each) {
        const int index = withReadings[each];
        const Column& column = chart.columns[index];
        const QPointF first(scale.XOfColumn(index), scale.YOfLux(column.first));
        // The first column with readings never joins, since ColumnReduction had no good column
        // before it, so the path starts with a moveTo.
        if (column.joinsPrevious) {
            path.lineTo(first);
        } else {
            path.moveTo(first);
            // A flat column needs a dot only if no line enters or leaves it; when the next column
            // joins, the line to it makes this one visible.
            const bool nextJoins = each + 1 < withReadings.size() && chart.columns[withReadings[each + 1]].joinsPrevious;
            if (column.min == column.max && !nextJoins)
                dots.push_back(first);
        }
        // One vertical stroke covers the column's range, then the line leaves from its last
        // reading. First 40, min 30, max 90 and last 50 are visited in that order at one x, so no
        // peak is lost however many readings share the pixel.
        if (column.min != column.max) {
            path.lineTo(first.x(), scale.YOfLux(column.min));
            path.lineTo(first.x(), scale.YOfLux(column.max));
        }
        path.lineTo(first.x(), scale.YOfLux(column.last));
    }
    // A tenth of the text size, but at least 1 pixel: 13 pixel text gives a line of 1.3 and dots
    // of radius 1.95.
    const double width = std::max(1.0, chart.layout.fontPixels / 10.0);
    QPen pen(kLineColor, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // With a brush set, drawPath would also fill the areas the line encloses.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLineColor);
    for (const QPointF& dot : dots)
        painter.drawEllipse(dot, width * 1.5, width * 1.5);
}

} // namespace

// Without a good reading the minimum, maximum and mean all show as 0, and only the counts tell
// that nothing was measured.
QString CaptionText(const SpanFigures& figures)
{
    return QStringLiteral("min %1 lux · max %2 lux · mean %3 lux · %4 good, %5 bad, %6 missed")
        .arg(figures.min)
        .arg(figures.max)
        .arg(figures.Mean(), 0, 'f', 1)
        .arg(figures.good)
        .arg(figures.bad)
        .arg(figures.missed);
}

void PaintChart(QPainter& painter, const Chart& chart)
{
    const ChartLayout& layout = chart.layout;
    painter.fillRect(painter.viewport(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(FontOf(layout.fontPixels));

    PaintLuxAxis(painter, chart);
    PaintTimeAxis(painter, chart);
    PaintGaps(painter, chart); // over the grid: there is nothing to read off there
    painter.setPen(kInk);
    // The inset of half a pixel puts the one pixel pen on pixel centres; on the edges,
    // antialiasing would smear it over two pixels. No brush is set yet, so the rectangle stays
    // hollow.
    painter.drawRect(QRectF(layout.plot).adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setClipRect(layout.plot); // the line over the frame, so the first and last columns show
    PaintReadings(painter, chart);
    // The caption and title lie outside the plot and would be clipped away.
    painter.setClipping(false);

    painter.setPen(kInk);
    painter.drawText(layout.caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, CaptionText(chart.figures));
    // Three tenths larger than the other text, in whole pixels: 13 gives 16.
    painter.setFont(FontOf(layout.fontPixels * 13 / 10, true));
    painter.drawText(layout.title, Qt::AlignHCenter | Qt::AlignVCenter, chart.title);
}
