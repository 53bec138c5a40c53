// The floor of the window's start-up: its texts in its fonts at their places,
// drawn by one widget of its size with no controls, fontconfig begun early as
// the window begins it. Whatever the window takes beyond this goes to its
// controls; what this takes beyond the empty window goes to the fonts and
// their glyphs. Usage:
//   bench_text_floor
#include "window/early_start.h"
#include "window/layout/branding.h"
#include "window/layout/control_table.h"
#include "window/layout/window_fonts.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QWidget>

namespace {

using layout::Px;

class Texts : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QHash<QString, QRect> areas; // each container's place in the window, clipped by its own container
        for (const layout::Control& c : layout::Controls()) {
            const QRect container = c.container ? areas.value(QString::fromLatin1(c.container)) : rect();
            const QRect box = QRect(Px(c.left), Px(c.top), Px(c.width), Px(c.height)).translated(container.topLeft());
            areas.insert(QString::fromLatin1(c.name), box & container);
            painter.setClipRect(container);
            // The combo boxes' texts and the indicator images are left out.
            if (c.kind == layout::Kind::Picture || c.kind == layout::Kind::Image || c.kind == layout::Kind::Combo
                || c.kind == layout::Kind::Line)
                continue;
            const QString text = c.text ? QString::fromUtf8(c.text) : branding::FooterText(); // the footer
            painter.setFont(WindowFont(c.font));
            painter.setPen((c.style & layout::Red) ? Qt::red : Qt::black);
            painter.drawText(box, (c.style & layout::Centred) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter,
                             text);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    EarlyStart early;
    QApplication app(argc, argv);
    early.ApplicationMade();
    Texts window;
    window.setWindowTitle(branding::WindowCaption());
    window.resize(Px(layout::kFormWidth), Px(layout::kFormHeight));
    window.show();
    return app.exec();
}
