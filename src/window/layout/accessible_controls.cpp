/*
 * Supplies Qt with accessibility interfaces for two widgets that paint themselves. Once installed,
 * the factory compares the class name Qt hands it with two strings and wraps a matching widget in
 * its adapter. Both adapters share a base that reports the widget as read-only and exposes the
 * image interface, and they read the widget at the time of the query.
 */
#include "window/layout/accessible_controls.h"

#include "window/layout/changing_label.h"
#include "window/layout/scaled_image.h"

#include <QAccessibleWidget>

namespace {

// As a label is told: not for the reader to change, and with the image
// interface of a label, which has no picture unless one is set.
class AccessibleDisplay : public QAccessibleWidget, public QAccessibleImageInterface {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast to the second base must happen before the pointer becomes void*, or the caller
        // would use the wrong subobject.
        if (t == QAccessible::ImageInterface)
            return static_cast<QAccessibleImageInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString imageDescription() const override { return widget()->toolTip(); }
    QSize imageSize() const override { return {0, 0}; }
    QPoint imagePosition() const override { return {}; }
};

class AccessibleChangingLabel : public AccessibleDisplay {
public:
    explicit AccessibleChangingLabel(ChangingLabel* label) : AccessibleDisplay(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        QString text;
        // A name set on the widget wins over its shown text; other text kinds, or both being
        // empty, go to Qt's answer.
        if (t == QAccessible::Name) {
            text = widget()->accessibleName();
            if (text.isEmpty())
                text = static_cast<ChangingLabel*>(widget())->text();
        }
        return text.isEmpty() ? QAccessibleWidget::text(t) : text;
    }
};

class AccessibleScaledImage : public AccessibleDisplay {
public:
    explicit AccessibleScaledImage(ScaledImage* image) : AccessibleDisplay(image, QAccessible::Graphic) {}

    QSize imageSize() const override { return static_cast<ScaledImage*>(widget())->pictureSize(); }
    QPoint imagePosition() const override { return widget()->mapToGlobal(widget()->pos()); }
};

// The casts rest on the name alone, which matches because both widgets carry Q_OBJECT. Returning
// nullptr leaves the object to Qt's other factories.
QAccessibleInterface* AccessibleControl(const QString& className, QObject* object)
{
    if (className == QLatin1String("ChangingLabel"))
        return new AccessibleChangingLabel(static_cast<ChangingLabel*>(object));
    if (className == QLatin1String("ScaledImage"))
        return new AccessibleScaledImage(static_cast<ScaledImage*>(object));
    return nullptr;
}

} // namespace

void InstallAccessibleControls() { QAccessible::installFactory(AccessibleControl); }
