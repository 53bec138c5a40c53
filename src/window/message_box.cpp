/*
 * Passes each request to a replaceable handler kept in one static variable, at first the real box.
 */
#include "window/message_box.h"

#include "window/layout/branding.h"

#include <QMessageBox>

namespace {

void ShowRealBox(QWidget* parent, const MessageBoxRequest& request)
{
    QMessageBox box(request.warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    request.title.isEmpty() ? branding::kProgramTitle : request.title, request.text,
                    QMessageBox::Ok, parent);
    // Blocks in its own event loop, where timers keep firing, until the box is closed.
    box.exec();
}

MessageBoxHandler& CurrentHandler()
{
    static MessageBoxHandler handler = ShowRealBox;
    return handler;
}

} // namespace

void ShowMessage(QWidget* parent, const MessageBoxRequest& request)
{
    // A copy, so a handler that replaces itself while it runs stays alive.
    const MessageBoxHandler handler = CurrentHandler();
    handler(parent, request);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = std::move(CurrentHandler());
    // An empty std::function would throw when ShowMessage calls it, so the real box takes its
    // place.
    CurrentHandler() = handler ? std::move(handler) : MessageBoxHandler(ShowRealBox);
    return previous;
}
