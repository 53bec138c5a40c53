#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QRect>

#include <algorithm>

// How far a font's glyphs may reach past their advance, to the left and to
// the right: its largest bearings. A repaint of a changed text covers that
// much beyond the text, and a pixel more on every side for smoothed edges.
struct GlyphReach {
    GlyphReach() = default;
    explicit GlyphReach(const QFont& font)
    {
        const QFontMetricsF metrics(font);
        left = -std::min(0.0, metrics.minLeftBearing());
        right = -std::min(0.0, metrics.minRightBearing());
    }

    QRect Around(const QRectF& text) const { return text.adjusted(-left - 1, -1, right + 1, 1).toAlignedRect(); }

    qreal left = 0;
    qreal right = 0;
};
