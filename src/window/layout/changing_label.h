#pragma once

#include "window/layout/glyph_reach.h"

#include <QTextLayout>
#include <QWidget>

// A one-line label whose text the program changes often, such as a counter:
// the same pixels as a label's plain text, but its text laid out once, when
// it is set, and a new text repaints only where the old and the new one lie,
// without asking the window for a new layout.
class ChangingLabel : public QWidget {
    Q_OBJECT

public:
    explicit ChangingLabel(const QString& text, QWidget* parent = nullptr);

    QString text() const { return layout_.text(); }
    void setText(const QString& text);
    void setAlignment(Qt::Alignment alignment);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void TakeFont(); // the widget's font into the layout and the reach
    void Layout();
    // Where the text's glyphs may lie.
    QRect TextRect() const;

    QTextLayout layout_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    QPointF origin_; // where the line is drawn, as a label aligns it
    GlyphReach reach_;
};
