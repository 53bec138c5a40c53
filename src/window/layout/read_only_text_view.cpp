#include "window/layout/read_only_text_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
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
    const QRect before = LinesRect();
    anchor_ = position_ = 0;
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
    QList<QTextLayout::FormatRange> selections;
    if (anchor_ != position_) {
        // Coloured as a plain text edit colours its selection.
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        QTextLayout::FormatRange selection{std::min(anchor_, position_), std::abs(position_ - anchor_), {}};
        selection.format.setBackground(palette().brush(group, QPalette::Highlight));
        selection.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        QStyleOption option;
        option.initFrom(this);
        if (style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this))
            selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selections.append(selection);
    }
    layout_.draw(&painter, Offset(), selections, event->rect());
}

int ReadOnlyTextView::PositionAt(QPointF point) const
{
    // Above a line, its start at most; below it, its end at least; on it, the
    // nearest gap between characters.
    const QPointF inLayout = point - Offset();
    int position = 0;
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const QTextLine line = layout_.lineAt(i);
        const QRectF rect = line.naturalTextRect();
        if (rect.top() > inLayout.y())
            position = std::min(position, line.textStart());
        else if (rect.bottom() <= inLayout.y())
            position = std::max(position, line.textStart() + line.textLength());
        else
            return line.xToCursor(inLayout.x());
    }
    return position;
}

QString ReadOnlyTextView::SelectedText() const
{
    return layout_.text().mid(std::min(anchor_, position_), std::abs(position_ - anchor_));
}

void ReadOnlyTextView::Select(int anchor, int position)
{
    if (anchor == anchor_ && position == position_)
        return;
    anchor_ = anchor;
    position_ = position;
    viewport()->update();
}

void ReadOnlyTextView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    const int position = PositionAt(event->position());
    Select(event->modifiers() & Qt::ShiftModifier ? anchor_ : position, position);
}

void ReadOnlyTextView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        Select(anchor_, PositionAt(event->position()));
}

void ReadOnlyTextView::mouseReleaseEvent(QMouseEvent* event)
{
    // What was selected goes to the X selection, for a middle click elsewhere.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::LeftButton && anchor_ != position_ && clipboard->supportsSelection())
        clipboard->setText(SelectedText(), QClipboard::Selection);
}

void ReadOnlyTextView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        if (anchor_ != position_)
            QGuiApplication::clipboard()->setText(SelectedText());
    } else if (event->matches(QKeySequence::SelectAll)) {
        Select(0, int(layout_.text().size()));
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void ReadOnlyTextView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Layout();
    AdjustScrollBar();
}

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
