// The read-only text view against the plain text edit it stands in for: the
// same pixels for the texts the window shows, wrapped, scrolled and emptied.
#include "side_by_side.h"

#include "window/layout/read_only_text_view.h"

#include <QPlainTextEdit>
#include <QScrollBar>

namespace {

constexpr QSize kReplyBoxSize(729, 57); // txtState's size in the window

// The edit as the window had it, beside the view.
bool ShowBoth(QPlainTextEdit& edit, ReadOnlyTextView& view)
{
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return ShowLikeTheWindow({&edit, &view}, kReplyBoxSize);
}

QString Repeated(const QString& text, int times)
{
    QString all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

} // namespace

class TestReadOnlyTextView : public QObject {
    Q_OBJECT

private slots:
    void samePixelsAsAPlainTextEdit_data()
    {
        QTest::addColumn<QString>("before"); // shown first, then replaced by text
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scrolledToEnd");

        const QString reply = QStringLiteral(" 01 03 02 00 64 B9 AF");
        const QString flood = Repeated(QStringLiteral(" 5A A5 FF 00"), 60); // eight lines and more
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("a reply") << QString() << reply << false;
        QTest::newRow("a reply replaced by a shorter one") << reply << QStringLiteral(" 0A") << false;
        QTest::newRow("a reply emptied") << reply << QString() << false;
        QTest::newRow("a flood, wrapped") << reply << flood << false;
        QTest::newRow("a flood scrolled to its end") << QString() << flood << true;
        QTest::newRow("a flood replaced by a reply") << flood << reply << false;
        QTest::newRow("one long word") << QString() << QString(300, u'F') << false;
    }

    void samePixelsAsAPlainTextEdit()
    {
        QFETCH(QString, before);
        QFETCH(QString, text);
        QFETCH(bool, scrolledToEnd);

        QPlainTextEdit edit;
        ReadOnlyTextView view;
        QVERIFY(ShowBoth(edit, view));

        // Painted whole with the first text, then repainted only where the
        // view thinks the text changed: what is on the screen must be the same.
        edit.setPlainText(before);
        view.setPlainText(before);
        QTest::qWait(kFrameMs);
        QTextCursor everything(edit.document()); // as the window replaced the text
        everything.select(QTextCursor::Document);
        everything.insertText(text);
        view.setPlainText(text);
        if (scrolledToEnd) {
            edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        }
        QTest::qWait(kFrameMs);

        QCOMPARE(view.toPlainText(), text);
        QCOMPARE(view.verticalScrollBar()->maximum(), edit.verticalScrollBar()->maximum());
        QCOMPARE(view.verticalScrollBar()->pageStep(), edit.verticalScrollBar()->pageStep());
        QCOMPARE(OnScreen(view), OnScreen(edit));
    }
};

QTEST_MAIN(TestReadOnlyTextView)
#include "test_read_only_text_view.moc"
