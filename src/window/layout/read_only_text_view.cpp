/*
 * Shows wrapped text in a scroll area by drawing a text layout straight onto the viewport. New
 * text, a new width or a new font breaks the lines again, and the scroll bar's range is then
 * derived from the resulting lines, so Layout() has to run before AdjustScrollBar(). The scroll
 * bar's value is a line number, which Offset() turns into the pixel shift used for both painting
 * and repaint rectangles.
 */
#include "window/layout/read_only_text_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace {

// A plain text edit's margin around its text, on every side.
constexpr qreal kMargin = 4;

} // namespace

ReadOnlyTextView::ReadOnlyTextView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // lines wrap at the box's width
    viewport()->setCursor(Qt::IBeamCursor);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(true); // shaped once, drawn at every paint
    TakeFont();
    Layout();
}

void ReadOnlyTextView::TakeFont()
{
    layout_.setFont(font());
    reach_ = GlyphReach(font());
}

void ReadOnlyTextView::setPlainText(const QString& text)
{
    if (text == layout_.text())
        return;
    // Taken before the layout changes, since the old lines' extent is lost afterwards. If the new
    // range moves the scroll value, scrollContentsBy() repaints the whole viewport anyway.
    const QRect before = LinesRect();
    layout_.setText(text);
    Layout();
    AdjustScrollBar();
    viewport()->update(before.united(LinesRect()));
}

void ReadOnlyTextView::Layout()
{
    const qreal width = viewport()->width() - 2 * kMargin;
    qreal top = 0;
    layout_.beginLayout();
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(kMargin, top));
        top += line.height();
        // height() leaves negative leading out, so it is applied here: -1.5 rounds up to -1 and
        // moves the next line up one pixel.
        if (line.leading() < 0)
            top += std::ceil(line.leading());
    }
    layout_.endLayout();
}

void ReadOnlyTextView::AdjustScrollBar()
{
    // The range counts lines: the last lines that fit in the viewport, with
    // the bottom margin below them, need no scrolling.
    const int lines = layout_.lineCount();
    const qreal visible = viewport()->height() - kMargin - 1;
    const int height = int(layout_.boundingRect().bottom() + kMargin);
    int fitFromBottom = lines;
    if (height > visible) {
        int first = 0;
        while (first < lines && int(layout_.lineAt(first).naturalTextRect().top()) < height - visible)
            ++first;
        fitFromBottom = lines - first;
    }
    verticalScrollBar()->setRange(0, std::max(0, lines - fitFromBottom));
    verticalScrollBar()->setPageStep(fitFromBottom);
}

QPointF ReadOnlyTextView::Offset() const
{
    const int top = verticalScrollBar()->value();
    if (top <= 0 || top >= layout_.lineCount())
        return {0, kMargin};
    // A plain text edit puts the bottom of the line above, in whole pixels, at the edge.
    return {0, -double(int(layout_.lineAt(top - 1).naturalTextRect().bottom()))};
}

QRect ReadOnlyTextView::LinesRect() const
{
    QRectF lines;
    for (int i = 0; i < layout_.lineCount(); ++i)
        lines |= layout_.lineAt(i).naturalTextRect();
    return reach_.Around(lines.translated(Offset()));
}

void ReadOnlyTextView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    layout_.draw(&painter, Offset(), {}, event->rect());
}

void ReadOnlyTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Layout();
    AdjustScrollBar();
}

// The deltas count lines, not pixels, so the viewport is redrawn through Offset() instead of being
// shifted.
void ReadOnlyTextView::scrollContentsBy(int, int) { viewport()->update(); }

void ReadOnlyTextView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        TakeFont();
        Layout();
        AdjustScrollBar();
        viewport()->update();
    }
}
