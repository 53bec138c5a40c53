#pragma once

#include "window/layout/read_only_text_view.h"

#include <QAccessible>
#include <QPointer>
#include <QWidget>

class QPlainTextEdit;

// The box the replies are shown in: an editable plain text edit, whose text
// the program replaces whole and never reads back. Until the operator first
// touches it (a click, Tab, the wheel, a screen reader), it is a read-only
// view that shows the same pixels at a fraction of the cost of a reply; from
// then on, for the rest of the run, it is the plain text edit, with the same
// text and scroll position, and the event that touched the box goes on to it.
class ReplyBox : public QWidget, private QAccessible::ActivationObserver {
    Q_OBJECT

public:
    explicit ReplyBox(QWidget* parent = nullptr);
    ~ReplyBox() override;

    QString toPlainText() const;
    void setPlainText(const QString& text);
    void clear();

    // The plain text edit once the box has become one, else nullptr.
    QPlainTextEdit* edit() const { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void accessibilityActiveChanged(bool active) override;
    void BecomeEditable(Qt::FocusReason reason);
    void BecomeEditableForAScreenReader();
    // The event that touched the view, and the rest of a press that began on
    // it, sent on to the edit.
    void PassOn(QEvent* event);
    void RetireViewOnceReleased();

    QPointer<ReadOnlyTextView> view_; // until the box has become editable
    QPlainTextEdit* edit_ = nullptr;
};
