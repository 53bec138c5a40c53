// What a screen reader is told of the changing label and the scaled image,
// against the labels they stand in for.
#include "window/layout/changing_label.h"
#include "window/layout/resource_png.h"
#include "window/layout/scaled_image.h"
#include "window/layout/window_layout.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

namespace {

// Holds each control and a plain QLabel with the same text or picture, geometry and tooltip up to
// Qt's accessibility layer, and fails where the two answer differently. Both tests build the
// window's layout, find one control by its object name, give a label the same content and pass the
// pair to CompareAccessible. The window is never shown, so both are asked in the same hidden
// state.
constexpr QAccessible::Text kTexts[] = {QAccessible::Name, QAccessible::Description, QAccessible::Value,
                                         QAccessible::Help};

// Both interfaces tell the same.
void CompareAccessible(QWidget& control, QWidget& label)
{
    QAccessibleInterface* ours = QAccessible::queryAccessibleInterface(&control);
    QAccessibleInterface* theirs = QAccessible::queryAccessibleInterface(&label);
    // A failed check returns from this helper alone and the calling slot goes on; here it keeps
    // the lines below from using a null interface.
    QVERIFY(ours && theirs);
    QCOMPARE(ours->role(), theirs->role());
    for (QAccessible::Text t : kTexts)
        QCOMPARE(ours->text(t), theirs->text(t));
    QCOMPARE(ours->state(), theirs->state());
    QCOMPARE(bool(ours->imageInterface()), bool(theirs->imageInterface()));
    // The check above has settled that both have an image interface or neither has, so asking one
    // side is enough.
    if (theirs->imageInterface()) {
        QCOMPARE(ours->imageInterface()->imageDescription(), theirs->imageInterface()->imageDescription());
        QCOMPARE(ours->imageInterface()->imageSize(), theirs->imageInterface()->imageSize());
        QCOMPARE(ours->imageInterface()->imagePosition(), theirs->imageInterface()->imagePosition());
    }
}

} // namespace

class TestAccessibleControls : public QObject {
    Q_OBJECT

private slots:
    void aChangingLabelIsALabel()
    {
        QWidget window;
        layout::Build(&window); // also tells Qt of the window's own controls
        auto* counter = window.findChild<ChangingLabel*>(QStringLiteral("lblCounter"));
        QLabel label(QStringLiteral("0"), &window);
        label.setGeometry(counter->geometry());
        label.setToolTip(counter->toolTip());
        CompareAccessible(*counter, label);

        // Asked again after a change: a name kept from the first query would still say 0.
        counter->setText(QStringLiteral("17"));
        label.setText(QStringLiteral("17"));
        CompareAccessible(*counter, label);
    }

    void aScaledImageIsALabelsPicture()
    {
        QWidget window;
        layout::Build(&window);
        auto* indicator = window.findChild<ScaledImage*>(QStringLiteral("imgConnected"));
        // A sibling of the indicator, because a geometry counts from the parent's corner and the
        // copied rectangle must mean the same place.
        QLabel label(indicator->parentWidget());
        label.setPixmap(ResourcePng(QStringLiteral(":/indicator/green.png")));
        label.setScaledContents(true);
        label.setGeometry(indicator->geometry());
        label.setToolTip(indicator->toolTip());
        QCOMPARE(label.pixmap().size(), indicator->pictureSize());
        CompareAccessible(*indicator, label);
    }
};

QTEST_MAIN(TestAccessibleControls)
#include "test_accessible_controls.moc"
