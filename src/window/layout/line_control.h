#pragma once

#include <QPainter>
#include <QWidget>

// A one-pixel black line across its box, from the top-right to the
// bottom-left corner: the slash between the two counters.
class LineControl : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.drawLine(width() - 1, 0, 0, height() - 1);
    }
};
