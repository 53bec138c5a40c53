#pragma once

// Driving the real window in tests: its controls by name, its message boxes
// recorded instead of shown, and a program directory of its own.

#include "processes.h"

#include "window/frmmain.h"
#include "window/layout/changing_label.h"
#include "window/layout/reply_box.h"
#include "window/layout/selection_combo.h"
#include "window/message_box.h"

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Records every box instead of showing it. With modalMs > 0 each box runs an
// event loop for that long before it returns, as a real modal box would while
// the operator reads it, so timers and serial events fire meanwhile.
class BoxRecorder {
public:
    explicit BoxRecorder(int modalMs = 0)
        : previous_(SetMessageBoxHandler([this, modalMs](QWidget*, const MessageBoxRequest& request) {
              boxes.append(request);
              if (modalMs > 0) {
                  QEventLoop loop;
                  QTimer::singleShot(modalMs, &loop, &QEventLoop::quit);
                  loop.exec();
              }
          }))
    {
    }
    ~BoxRecorder() { SetMessageBoxHandler(previous_); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    QStringList texts() const
    {
        QStringList all;
        for (const MessageBoxRequest& box : boxes)
            all << box.text;
        return all;
    }

    QList<MessageBoxRequest> boxes;

private:
    MessageBoxHandler previous_;
};

// A temporary directory standing in for the program's own: comm.set and the
// COMn links live here.
class ProgramDir {
public:
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }
    void writeCommSet(const QByteArray& contents) const
    {
        QFile f(file(QStringLiteral("comm.set")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    QByteArray commSet() const
    {
        QFile f(file(QStringLiteral("comm.set")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};

template <typename W>
W* Control(frmMain& window, const QString& name)
{
    W* control = window.findChild<W*>(name);
    if (!control)
        qFatal("no control %s", qPrintable(name));
    return control;
}

// The text of a text box, label or combo box.
inline QString TextOf(frmMain& window, const QString& name)
{
    QObject* control = window.findChild<QObject*>(name);
    if (auto* box = qobject_cast<QLineEdit*>(control))
        return box->text();
    if (auto* box = qobject_cast<ReplyBox*>(control))
        return box->toPlainText();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* label = qobject_cast<ChangingLabel*>(control))
        return label->text();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    qFatal("no text control %s", qPrintable(name));
}

inline void SetText(frmMain& window, const QString& name, const QString& text)
{
    Control<QLineEdit>(window, name)->setText(text);
}

inline void Click(frmMain& window, const QString& name) { Control<QAbstractButton>(window, name)->click(); }


inline QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }
