#include "window/layout/reply_box.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include <memory>

namespace {

// What reaches the view's viewport from the mouse.
bool IsPointerEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

ReplyBox::ReplyBox(QWidget* parent) : QWidget(parent), view_(new ReadOnlyTextView(this))
{
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    if (QAccessible::isActive())
        BecomeEditableForAScreenReader();
    else
        QAccessible::installActivationObserver(this);
}

ReplyBox::~ReplyBox()
{
    if (!edit_)
        QAccessible::removeActivationObserver(this);
}

QString ReplyBox::toPlainText() const { return edit_ ? edit_->toPlainText() : view_->toPlainText(); }

void ReplyBox::setPlainText(const QString& text)
{
    if (!edit_)
        return view_->setPlainText(text);
    // The whole text replaced in place, as setPlainText would, at two thirds
    // of its cost: setPlainText also rebuilds the document and scrolls to its
    // cursor. The edit keeps no undo steps, so none pile up.
    QTextCursor everything(edit_->document());
    everything.select(QTextCursor::Document);
    everything.insertText(text);
}

void ReplyBox::clear()
{
    if (edit_)
        edit_->clear();
    else
        view_->clear();
}

void ReplyBox::BecomeEditable(Qt::FocusReason reason)
{
    QAccessible::removeActivationObserver(this);
    edit_ = new QPlainTextEdit(this);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Its text once it has its size: laid out for that size, its scroll bar
    // takes the view's position and the wheel at once.
    edit_->setGeometry(rect());
    edit_->show();
    edit_->setPlainText(view_->toPlainText());
    edit_->setUndoRedoEnabled(false); // its text is only ever set whole
    edit_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
    QWidget::setTabOrder(view_, edit_); // the view's place in the focus chain
    // The window's focus, also while the window is not the active one.
    if (window()->focusWidget() == view_)
        edit_->setFocus(reason);
}

void ReplyBox::PassOn(QEvent* event)
{
    const std::unique_ptr<QEvent> copy(event->clone());
    QCoreApplication::sendEvent(edit_->viewport(), copy.get());
    event->setAccepted(copy->isAccepted());
}

void ReplyBox::RetireViewOnceReleased()
{
    // A press on the view keeps sending it the rest of the press, which it
    // passes on: it goes once the buttons are up.
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    view_->removeEventFilter(this); // what it is sent as it goes is no longer the box's
    view_->viewport()->removeEventFilter(this);
    view_->deleteLater();
}

bool ReplyBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only the view and its viewport are watched, until the view goes.
    if (event->type() == QEvent::FocusIn && !edit_) {
        BecomeEditable(static_cast<QFocusEvent*>(event)->reason());
        RetireViewOnceReleased();
        return true;
    }
    if (watched == view_->viewport() && IsPointerEvent(event->type())) {
        if (!edit_)
            BecomeEditable(Qt::MouseFocusReason);
        PassOn(event);
        RetireViewOnceReleased();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ReplyBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (edit_)
        edit_->setGeometry(rect());
    if (view_)
        view_->setGeometry(rect());
}

void ReplyBox::accessibilityActiveChanged(bool active)
{
    if (active && !edit_)
        BecomeEditableForAScreenReader();
}

void ReplyBox::BecomeEditableForAScreenReader()
{
    // A screen reader reads the plain text edit as it always could.
    BecomeEditable(Qt::OtherFocusReason);
    RetireViewOnceReleased();
}
