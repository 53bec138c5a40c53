// The reply box against the plain text edit it was: touched by the mouse, it
// becomes one with the caret, selection, typing and context menu of a plain
// text edit, on the same pixels.
#include "side_by_side.h"

#include "window/layout/reply_box.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <functional>

namespace {

constexpr QSize kReplyBoxSize(729, 57); // txtState's size in the window
const QString kReply = QStringLiteral(" 01 03 02 00 64 B9 AF");

QString Repeated(const QString& text, int times)
{
    QString all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// A control at the reply box's size in a window of its own, behind a line edit
// out of sight that takes the window's first focus, as the window's other
// controls do.
struct InAWindow {
    QWidget window;
    QLineEdit first{&window};

    bool Show(QWidget& control)
    {
        first.setGeometry(-100, -100, 10, 10);
        control.setParent(&window);
        control.setGeometry(QRect(QPoint(), kReplyBoxSize));
        return ShowLikeTheWindow({&window}, kReplyBoxSize);
    }

    // With the caret and the selection's colours of the active window.
    QImage OnScreenActive()
    {
        QApplication::setActiveWindow(&window);
        QTest::qWait(kFrameMs);
        return OnScreen(window);
    }
};

// The box as the window had it before it became a reply box.
void SetUpAsTheWindowDid(QPlainTextEdit& edit, const QString& text)
{
    edit.setPlainText(text);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit.setUndoRedoEnabled(false);
}

// The plain text edit the window had and a reply box, with the same text,
// each shown in a window of its own (which then owns it).
struct SideBySide {
    InAWindow editWindow, boxWindow;
    QPlainTextEdit& edit = *new QPlainTextEdit;
    ReplyBox& box = *new ReplyBox;

    bool Show(const QString& text)
    {
        SetUpAsTheWindowDid(edit, text);
        box.setPlainText(text);
        return editWindow.Show(edit) && boxWindow.Show(box);
    }
};

QStringList ActionTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << action->text();
    return texts;
}

// The texts of the context menu that opens for a right click at the point.
QStringList ContextMenuAt(QWidget* viewport, QPoint point)
{
    QStringList texts;
    QTimer closer; // the menu runs a loop of its own
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(shown); menu && menu->isVisible()) {
                texts = ActionTexts(*menu);
                menu->close();
            }
    });
    closer.start(kFrameMs);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    QCoreApplication::sendEvent(viewport, &event);
    static_cast<void>(QTest::qWaitFor([&] { return !texts.isEmpty(); }, 1000)); // none opened: an empty list
    return texts;
}

} // namespace

class TestReplyBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setCursorFlashTime(0); } // a caret that does not blink

    void tabMovesTheFocusIntoIt()
    {
        InAWindow window;
        auto* box = new ReplyBox;
        box->setPlainText(kReply);
        QVERIFY(window.Show(*box));
        QCOMPARE(box->edit(), nullptr);
        QCOMPARE(box->toPlainText(), kReply);
        QTest::keyClick(&window.first, Qt::Key_Tab); // Tab moves the focus into it
        QVERIFY(box->edit());
        QVERIFY(box->edit()->hasFocus());
        QCOMPARE(box->toPlainText(), kReply);
        QTest::keyClick(box->edit(), Qt::Key_Tab); // and there, as in a plain text edit, types a tab
        QVERIFY(box->edit()->hasFocus());
        QCOMPARE(box->toPlainText(), u'\t' + kReply);
    }

    // The operator's mouse on the box and on the edit it was: the same text,
    // caret and selection, on the same pixels, and the same typing after it.
    void touchedItIsThePlainTextEdit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scrolledToEnd");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to"); // where the button comes up

        const QString flood = Repeated(QStringLiteral(" 5A A5 FF 00"), 60);
        QTest::newRow("a click") << kReply << false << false << QPoint(60, 10) << QPoint(60, 10);
        QTest::newRow("a click below the text") << kReply << false << false << QPoint(300, 40) << QPoint(300, 40);
        QTest::newRow("a drag across the text") << kReply << false << false << QPoint(30, 10) << QPoint(120, 12);
        QTest::newRow("a drag out of the box") << flood << false << false << QPoint(200, 26) << QPoint(800, 80);
        QTest::newRow("a double click on a word") << kReply << false << true << QPoint(50, 10) << QPoint(50, 10);
        QTest::newRow("a click in a flood scrolled to its end")
            << flood << true << false << QPoint(100, 20) << QPoint(100, 20);
    }

    void touchedItIsThePlainTextEdit()
    {
        QFETCH(QString, text);
        QFETCH(bool, scrolledToEnd);
        QFETCH(bool, doubleClick);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);

        SideBySide both;
        QVERIFY(both.Show(text));
        auto& [editWindow, boxWindow, edit, box] = both;
        QVERIFY(!box.edit());
        QScrollBar* boxBar = box.findChild<QAbstractScrollArea*>()->verticalScrollBar();
        if (scrolledToEnd) {
            edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
            boxBar->setValue(boxBar->maximum());
        }
        const int scrolled = boxBar->value();

        // Where the mouse lands: the box's view until it has become the edit.
        const auto boxViewport = [&] { return box.findChild<QAbstractScrollArea*>()->viewport(); };
        const auto editViewport = [&] { return edit.viewport(); };
        for (const std::function<QWidget*()>& target : {std::function<QWidget*()>(editViewport), std::function<QWidget*()>(boxViewport)}) {
            if (doubleClick) {
                QTest::mouseClick(target(), Qt::LeftButton, {}, from);
                QTest::qWait(kFrameMs); // the events of the first click handled
                QTest::mouseDClick(target(), Qt::LeftButton, {}, from);
            } else {
                QTest::mousePress(target(), Qt::LeftButton, {}, from);
                QTest::mouseMove(target(), to);
                QTest::mouseRelease(target(), Qt::LeftButton, {}, to);
            }
        }
        QTest::qWait(kFrameMs);

        QVERIFY(box.edit());
        QCOMPARE(box.findChildren<QAbstractScrollArea*>().size(), 1); // the view is gone
        if (from == to)
            QCOMPARE(box.edit()->verticalScrollBar()->value(), scrolled);
        QCOMPARE(box.edit()->verticalScrollBar()->value(), edit.verticalScrollBar()->value());
        QCOMPARE(box.edit()->textCursor().position(), edit.textCursor().position());
        QCOMPARE(box.edit()->textCursor().selectedText(), edit.textCursor().selectedText());
        QCOMPARE(boxWindow.OnScreenActive(), editWindow.OnScreenActive());

        QTest::keyClicks(box.edit(), QStringLiteral("typed"));
        QTest::keyClicks(&edit, QStringLiteral("typed"));
        QCOMPARE(box.toPlainText(), edit.toPlainText());
    }

    void itsContextMenuIsThePlainTextEdits()
    {
        QPlainTextEdit edit;
        SetUpAsTheWindowDid(edit, kReply);
        ReplyBox box;
        box.setPlainText(kReply);
        QVERIFY(ShowLikeTheWindow({&edit, &box}, kReplyBoxSize));

        const QStringList expected = ContextMenuAt(edit.viewport(), QPoint(60, 10));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(ContextMenuAt(box.findChild<QAbstractScrollArea*>()->viewport(), QPoint(60, 10)), expected);
        QVERIFY(box.edit());
    }

    // The wheel scrolls the box as it scrolled the edit, focused or not.
    void theWheelScrollsItAsTheEdit()
    {
        const QString flood = Repeated(QStringLiteral(" 5A A5 FF 00"), 60);
        SideBySide both;
        QVERIFY(both.Show(flood));
        auto& [editWindow, boxWindow, edit, box] = both;

        const QPoint at(100, 20);
        for (QWidget* viewport : {edit.viewport(), box.findChild<QAbstractScrollArea*>()->viewport()}) {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
        }
        QVERIFY(edit.verticalScrollBar()->value() > 0);
        QVERIFY(box.edit());
        QCOMPARE(box.edit()->verticalScrollBar()->value(), edit.verticalScrollBar()->value());
        QCOMPARE(boxWindow.OnScreenActive(), editWindow.OnScreenActive());
    }

    // A new text replaces what the operator typed, as it always did.
    void aNewTextReplacesTheTyping()
    {
        ReplyBox box;
        box.setPlainText(kReply);
        QVERIFY(ShowLikeTheWindow({&box}, kReplyBoxSize));
        QTest::mouseClick(box.findChild<QAbstractScrollArea*>()->viewport(), Qt::LeftButton, {}, QPoint(60, 10));
        QTest::keyClicks(box.edit(), QStringLiteral("typed"));
        QVERIFY(box.toPlainText() != kReply);

        box.setPlainText(QStringLiteral(" 0A"));
        QCOMPARE(box.edit()->toPlainText(), QStringLiteral(" 0A"));
        box.clear();
        QCOMPARE(box.edit()->toPlainText(), QString());
        QVERIFY(!box.edit()->document()->isUndoAvailable());
    }

    // A screen reader reads the plain text edit.
    void aScreenReaderMakesItThePlainTextEdit()
    {
        ReplyBox box;
        box.setPlainText(kReply);
        QAccessible::setActive(true);
        QVERIFY(box.edit());
        QCOMPARE(box.edit()->toPlainText(), kReply);
        QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(box.edit());
        QCOMPARE(edit->role(), QAccessible::EditableText);
        QCOMPARE(edit->textInterface()->text(0, edit->textInterface()->characterCount()), kReply);
        QAccessible::setActive(false);
    }
};

QTEST_MAIN(TestReplyBox)
#include "test_reply_box.moc"
