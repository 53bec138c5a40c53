#include "window/layout/window_fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

// "宋体" and the installed serif CJK faces that stand in for it.
const QStringList kSongFamilies = {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                                   QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Source Han Serif SC"),
                                   QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Sans CJK SC"),
                                   QStringLiteral("WenQuanYi Zen Hei")};

// A light titling face; the display captions are Chinese, so CJK faces follow.
const QStringList kTitlingFamilies = QStringList{QStringLiteral("Perpetua Titling MT"), QStringLiteral("Perpetua"),
                                                 QStringLiteral("Trajan Pro"), QStringLiteral("Cinzel")}
    + kSongFamilies;

// The first family of the list that is installed; the whole list when none
// is. Qt would look the families up in turn, asking fontconfig for the
// substitutes of each missing one (a tenth of the work to the first frame),
// and the first installed one gives every glyph the window shows. With the
// rest of the list given, Qt would also ask fontconfig for the fallbacks of
// each font as it loads it (another twentieth); given one family, it asks
// only when a text needs a glyph the face lacks.
QStringList Installed(const QStringList& families)
{
    static const QStringList installed = QFontDatabase::families();
    for (const QString& family : families)
        if (installed.contains(family, Qt::CaseInsensitive))
            return {family};
    return families;
}

QFont Make(const QStringList& families, double points, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(Installed(families));
    font.setPointSizeF(points);
    font.setWeight(weight);
    // Chinese, Latin letters and digits need no shaping; without it a text
    // laid out anew (a reply's hex text, a counter) costs a fraction.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// The window's own texts line up with blanks ("将地址       改为" leaves room for a
// box), so Latin characters and blanks should be half as wide as Chinese ones,
// as they are in "宋体".
const QStringList kWindowFamilies = QStringList{QStringLiteral("宋体"), QStringLiteral("SimSun"),
                                                QStringLiteral("NSimSun"), QStringLiteral("Noto Sans Mono CJK SC")}
    + kSongFamilies;

} // namespace

QFont WindowFont(layout::Font role)
{
    switch (role) {
    case layout::Font::DisplayCaption:
        return Make(kTitlingFamilies, 18, QFont::Light);
    case layout::Font::DisplayValue:
        return Make(kSongFamilies, 36, QFont::Normal);
    case layout::Font::QueryButton:
        return Make(kSongFamilies, 14.25, QFont::Bold);
    case layout::Font::Window:
        break;
    }
    return Make(kWindowFamilies, 9, QFont::Normal);
}
