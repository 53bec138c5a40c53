#pragma once

#include "window/layout/glyph_reach.h"

#include <QAbstractScrollArea>
#include <QTextLayout>

// A multi-line box the program writes whole and the operator only reads,
// scrolls, selects and copies from: the same frame, scroll bar, margins,
// wrapping, glyphs and selection as a plain text edit, but no document behind
// it. A new text is laid out once, and only the rectangles of the old and the
// new lines are repainted: a reply's hex text is a sixth of the box's width.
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
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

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
    // The text position nearest to a point of the viewport.
    int PositionAt(QPointF point) const;
    QString SelectedText() const;
    void Select(int anchor, int position);

    QTextLayout layout_;
    GlyphReach reach_;
    int anchor_ = 0;   // where the selection began
    int position_ = 0; // where it ends; the same as anchor_ when nothing is selected
};
