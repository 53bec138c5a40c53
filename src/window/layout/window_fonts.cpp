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

// The installed families of the list, in its order, up to the first one with
// Chinese glyphs; the whole list when none is installed. Qt would look the
// families up in turn, asking fontconfig for the substitutes of each missing
// one (a tenth of the work to the first frame). The families after the first
// Chinese one would only stand in for glyphs it lacks, which no text of the
// window needs; and with more than one family, Qt asks fontconfig for the
// fallbacks of each font as it loads it (another twentieth), while for one it
// asks only when a text needs a glyph that the face lacks.
QStringList Installed(const QStringList& families)
{
    static const QStringList installed = QFontDatabase::families();
    QStringList found;
    for (const QString& family : families) {
        if (!installed.contains(family, Qt::CaseInsensitive))
            continue;
        found.append(family);
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese))
            break;
    }
    return found.isEmpty() ? families : found;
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
