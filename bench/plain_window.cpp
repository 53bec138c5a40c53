// The tool's window as a newcomer to Qt Widgets would build it: the same
// controls with the same texts, places and font sizes, one `new` each, their
// looks from one style sheet, the default font family, and no serial port.
// The floor the real window's start-up is measured against. Usage:
//   bench_plain_window
#include "window/layout/branding.h"
#include "window/layout/control_table.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using layout::Kind;

// The looks the window gives its controls, as a style sheet.
constexpr const char* kStyleSheet = R"(
QWidget#plain { background: #e0e0e0; font-size: 9pt; }
QGroupBox { border: 1px solid #a0a0a0; margin-top: 7px; }
QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }
QLineEdit, QPlainTextEdit { background: white; border: 1px solid #7a7a7a; }
QLineEdit:focus { border-color: #0078d7; }
*[role="DisplayCaption"] { font-size: 18pt; font-weight: 300; }
*[role="DisplayValue"] { font-size: 36pt; }
*[role="QueryButton"] { font-size: 14.25pt; font-weight: bold; }
*[red="true"] { color: red; }
)";

// Indexed by the number of a control's font, so the order has to follow that enumeration. The
// strings are what the role selectors in the style sheet match; "Window" has no rule of its own
// there.
constexpr const char* kRoles[] = {"Window", "DisplayCaption", "DisplayValue", "QueryButton"};

// Makes the widget for one row of the table, owned by parent. Name, place and style properties are
// left to main, as they are set alike for every kind.
QWidget* Create(const layout::Control& c, QWidget* parent)
{
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    const Qt::Alignment alignment =
        (c.style & layout::Centred) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
    switch (c.kind) {
    case Kind::Panel:
        return new QGroupBox(text, parent);
    case Kind::Picture: {
        auto* box = new QFrame(parent);
        // A QFrame starts without a frame, so a picture that is not sunken shows no border.
        if (c.style & layout::Sunken)
            box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return box;
    }
    case Kind::Label: {
        auto* label = new QLabel(text, parent);
        label->setAlignment(alignment);
        return label;
    }
    case Kind::TextBox: {
        auto* box = new QLineEdit(text, parent);
        box->setAlignment(alignment);
        return box;
    }
    case Kind::MultiLineTextBox:
        return new QPlainTextEdit(text, parent);
    case Kind::Button:
        return new QPushButton(text, parent);
    case Kind::Combo: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // The entries share one text, separated by bars: "a|b|c" fills the list with three.
        combo->addItems(text.split(u'|'));
        return combo;
    }
    case Kind::Image: {
        auto* image = new QLabel(parent);
        // For an image the text is the path of the picture, not words to show. It is scaled to the
        // size main gives the label.
        image->setPixmap(QPixmap(text));
        image->setScaledContents(true);
        return image;
    }
    case Kind::Line: {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::VLine);
        return line;
    }
    }
    // Reached only by a kind without a case above. main uses the result unchecked, so a new kind
    // needs its case here.
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    // Resources linked in from a static library are not registered without this call, and the
    // pictures would then not be found.
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    QWidget window;
    // The name that the QWidget#plain rule of the style sheet selects.
    window.setObjectName(QStringLiteral("plain"));
    window.setWindowTitle(branding::WindowCaption());
    window.setStyleSheet(QString::fromLatin1(kStyleSheet));
    for (const layout::Control& c : layout::Controls()) {
        // Containers are found by object name among the widgets made so far, so the table has to
        // list a container before the controls in it.
        QWidget* parent = c.container ? window.findChild<QWidget*>(QString::fromLatin1(c.container)) : &window;
        QWidget* widget = Create(c, parent);
        widget->setObjectName(QString::fromLatin1(c.name));
        widget->setGeometry(layout::Px(c.left), layout::Px(c.top), layout::Px(c.width), layout::Px(c.height));
        // Both properties are set before the window is shown: the style sheet's selectors read
        // them when a widget is first styled, and a later change would not restyle it by itself.
        widget->setProperty("role", QString::fromLatin1(kRoles[int(c.font)]));
        widget->setProperty("red", bool(c.style & layout::Red));
        if (c.tooltip)
            widget->setToolTip(QString::fromUtf8(c.tooltip));
    }
    // Replaces the text from the table, which has to hold a label of this name.
    window.findChild<QLabel*>(QStringLiteral("Label4"))->setText(branding::FooterText());
    window.resize(layout::Px(layout::kFormWidth), layout::Px(layout::kFormHeight));
    window.show();
    return app.exec();
}
