#include "luxctl/chart/chart_layout.h"

#include <algorithm>

ChartLayout LayoutFor(QSize size)
{
    ChartLayout layout;
    const int font = std::clamp(std::min(size.width(), size.height()) / 45, 10, 40);
    layout.fontPixels = font;
    const int left = font * 6;   // the lux labels and the axis name
    const int right = font * 2;
    const int top = font * 3;    // the title
    const int bottom = font * 15 / 2; // two lines of time labels, the axis name, the caption
    layout.title = QRect(left, 0, size.width() - left - right, top);
    layout.plot = QRect(left, top, size.width() - left - right, size.height() - top - bottom);
    // Room for the caption to wrap onto a second line in a narrow picture.
    layout.caption = QRect(left, size.height() - font * 27 / 10, layout.plot.width(), font * 27 / 10);
    return layout;
}

double PlotScale::XOfTime(qint64 ms) const
{
    return plot.left() + double(ms - fromMs) * plot.width() / double(std::max<qint64>(1, toMs - fromMs));
}

int PlotScale::ColumnOf(qint64 ms) const
{
    const qint64 column = (ms - fromMs) * plot.width() / std::max<qint64>(1, toMs - fromMs);
    return int(std::clamp<qint64>(column, 0, plot.width() - 1));
}

double PlotScale::YOfLux(double value) const
{
    const double share = (value - lux.low) / (lux.high - lux.low);
    return plot.top() + 0.5 + (1.0 - share) * (plot.height() - 1);
}
