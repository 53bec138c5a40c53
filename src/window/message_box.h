#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every modal box of the window goes through here, so a test can replace the
// real box and never block. Boxes have an OK button only.
struct MessageBoxRequest {
    QString text;
    bool warning = false; // the exclamation-mark icon
    QString title;        // empty: the program's title
};

using MessageBoxHandler = std::function<void(QWidget* parent, const MessageBoxRequest&)>;

void ShowMessage(QWidget* parent, const MessageBoxRequest& request);

// Replaces the handler (an empty one restores the real box) and returns the old one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
