#pragma once

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

// The window's style, but for text boxes a plain background and a one-pixel
// frame, blue while the box has the focus. The styles' own text box frames
// are drawn with antialiased rounded corners, which made each repaint of a
// box (every new value, every blink of the cursor) several times dearer.
class TextBoxStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const auto* panel = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element != PE_PanelLineEdit || !panel) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->fillRect(option->rect, option->palette.base());
        if (panel->lineWidth <= 0)
            return;
        const bool focused = option->state & State_HasFocus;
        painter->setPen(focused ? option->palette.highlight().color() : option->palette.mid().color());
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    }
};
