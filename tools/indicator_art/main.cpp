// Draws the three 16 x 16 link-indicator pictures and the program's icon into
// the given folder. Run once by hand; the PNGs are kept with the sources.
// With --icon SIZE FILE it draws only the icon, SIZE pixels square: the build
// makes the icon theme's sizes so.
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtMath>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct DiscColours {
    QColor fill;
    QColor outline;
    QColor softOutline; // the outline at the diagonals
    QColor highlight;
    QColor background;  // transparent for the red disc
};

// A disc 14 pixels across centred in 16 x 16, a one-pixel outline, and a 2 x 2
// highlight up and left of the centre.
QImage Disc(const DiscColours& c)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(c.background);
    const double centre = 7.5;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const double dx = x - centre, dy = y - centre;
            const double distance = std::hypot(dx, dy);
            if (distance > 7.0)
                continue;
            const bool onOutline = distance > 6.0;
            const bool diagonal = std::abs(std::abs(dx) - std::abs(dy)) < 2.0;
            image.setPixelColor(x, y, !onOutline ? c.fill : diagonal ? c.softOutline : c.outline);
        }
    }
    for (int y = 4; y < 6; ++y)
        for (int x = 4; x < 6; ++x)
            image.setPixelColor(x, y, c.highlight);
    return image;
}

// A small sun: the program's icon, drawn on a 64 x 64 grid scaled to size.
QImage Icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);
    painter.translate(32, 32);
    painter.setPen(QPen(QColor(230, 150, 0), 4, Qt::SolidLine, Qt::RoundCap));
    for (int ray = 0; ray < 12; ++ray) {
        painter.drawLine(QPointF(0, 20), QPointF(0, 29));
        painter.rotate(30);
    }
    painter.setPen(QPen(QColor(200, 120, 0), 2));
    painter.setBrush(QColor(255, 210, 0));
    painter.drawEllipse(QPointF(0, 0), 16, 16);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--icon") == 0) {
        const int size = std::atoi(argv[2]);
        return size > 0 && Icon(size).save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: indicator_art FOLDER\n       indicator_art --icon SIZE FILE\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QColor grey(212, 208, 200);
    const bool ok =
        Disc({QColor(255, 0, 0), Qt::black, Qt::black, Qt::white, Qt::transparent})
            .save(out.filePath("indicator/red.png"))
        && Disc({QColor(250, 238, 2), QColor(31, 30, 0), QColor(218, 212, 170), QColor(254, 253, 223), grey})
               .save(out.filePath("indicator/yellow.png"))
        && Disc({QColor(40, 250, 2), QColor(86, 162, 2), QColor(119, 206, 27), Qt::white, grey})
               .save(out.filePath("indicator/green.png"))
        && Icon(64).save(out.filePath("icon/luxtool.png"));
    return ok ? 0 : 1;
}
