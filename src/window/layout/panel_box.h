#pragma once

#include <QGroupBox>
#include <QPainter>

// A panel: a thin grey frame with its caption set into the top edge. Drawn
// here rather than by a style sheet: a style sheet on the window restyles
// every control in it and makes each repaint several times dearer. A plain
// rectangle: an antialiased rounded one under a clip cost three times as much.
class PanelBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        constexpr int kFrameTop = 7;      // the frame line passes through the caption
        constexpr int kCaptionLeft = 6;
        constexpr int kCaptionPadding = 2; // the gap in the frame either side of the caption

        QPainter painter(this);
        const QFontMetrics metrics(font());
        const QRect caption(kCaptionLeft, 0, metrics.horizontalAdvance(title()) + 2 * kCaptionPadding,
                            metrics.height());
        painter.setPen(QColor(0xa0, 0xa0, 0xa0));
        painter.drawRect(rect().adjusted(0, kFrameTop, -1, -1));
        painter.fillRect(caption, palette().window()); // the gap for the caption
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(caption.adjusted(kCaptionPadding, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title());
    }
};
