#pragma once

#include "window/layout/glyph_reach.h"

#include <QAbstractScrollArea>
#include <QTextLayout>

// A multi-line box the program writes whole and the operator only looks at:
// the same frame, scroll bar, margins, wrapping and glyphs as a plain text
// edit, but no document behind it. A new text is laid out once, and only the
// rectangles of the old and the new lines are repainted: a reply's hex text
// is a sixth of the box's width.
class ReadOnlyTextView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit ReadOnlyTextView(QWidget* parent = nullptr);

    QString toPlainText() const { return layout_.text(); }
    void setPlainText(const QString& text);
    void clear() { setPlainText(QString()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;

private:
    void TakeFont(); // the widget's font into the layout and the reach
    // The lines broken to the viewport's width, as a plain text edit breaks them.
    void Layout();
    void AdjustScrollBar();
    // Where the lines are drawn from: the top margin while the first line is at
    // the top, else the top line scrolled to the viewport's top edge.
    QPointF Offset() const;
    // Where the lines' glyphs may lie in the viewport.
    QRect LinesRect() const;

    QTextLayout layout_;
    GlyphReach reach_;
};
