#include "window/layout/changing_label.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTextLine>

ChangingLabel::ChangingLabel(const QString& text, QWidget* parent) : QWidget(parent)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout_.setTextOption(option);
    layout_.setCacheEnabled(true); // shaped once, drawn at every paint
    layout_.setText(text);
    TakeFont();
    Layout();
}

void ChangingLabel::TakeFont()
{
    layout_.setFont(font());
    reach_ = GlyphReach(font());
}

void ChangingLabel::setText(const QString& text)
{
    if (text == layout_.text())
        return;
    const QRect before = TextRect();
    layout_.setText(text);
    Layout();
    update(before.united(TextRect()));
    if (QAccessible::isActive() && accessibleName().isEmpty()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged); // as a label tells of a new text
        QAccessible::updateAccessibility(&changed);
    }
}

void ChangingLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    Layout();
    update();
}

void ChangingLabel::Layout()
{
    layout_.beginLayout();
    QTextLine line = layout_.createLine();
    line.setLineWidth(width());
    layout_.endLayout();

    // As a label places one line of plain text in its rectangle.
    const qreal advance = line.horizontalAdvance();
    const qreal height = line.ascent() + line.descent();
    qreal x = 0;
    if (alignment_ & Qt::AlignRight)
        x = width() - advance;
    else if (alignment_ & Qt::AlignHCenter)
        x = (width() - advance) / 2;
    qreal y = 0;
    if (alignment_ & Qt::AlignBottom)
        y = this->height() - height;
    else if (alignment_ & Qt::AlignVCenter)
        y = (this->height() - height) / 2;
    origin_ = QPointF(x, y);
}

QRect ChangingLabel::TextRect() const
{
    // All of the label's height: it is one line.
    return reach_.Around(QRectF(origin_.x(), 0, layout_.lineAt(0).horizontalAdvance(), height()));
}

void ChangingLabel::paintEvent(QPaintEvent*)
{
    // The colour a label takes: its palette's group for the window's state.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    painter.setPen(option.palette.color(foregroundRole()));
    layout_.draw(&painter, origin_);
}

void ChangingLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        TakeFont();
        Layout();
        update();
    }
}

void ChangingLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}
