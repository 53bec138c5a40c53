// The changing label against the label it stands in for: the same pixels for
// the counters' texts, and a new text repaints all that changed.
#include "window/layout/changing_label.h"
#include "window/layout/window_fonts.h"
#include "window/layout/window_layout.h"

#include <QLabel>
#include <QScreen>
#include <QTest>

namespace {

constexpr QSize kCounterSize(57, 17); // lblErrCounter's size in the window
constexpr int kFrameMs = 50;          // more than a repaint takes to reach the screen

// A label's own look, as the window gives it to the counters.
void LikeTheWindow(QWidget& label)
{
    label.setFont(WindowFont(layout::Font::Window));
    label.setPalette(layout::Grey(label.palette()));
    label.setAutoFillBackground(true);
    label.resize(kCounterSize);
}

QImage OnScreen(QWidget& label) { return label.screen()->grabWindow(label.winId()).toImage(); }

} // namespace

class TestChangingLabel : public QObject {
    Q_OBJECT

private slots:
    void samePixelsAsALabel_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("before"); // shown first, then replaced by text
        QTest::addColumn<QString>("text");

        const int centred = Qt::AlignCenter;
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        QTest::newRow("the first count") << centred << QString() << QStringLiteral("1");
        QTest::newRow("one more") << centred << QStringLiteral("1") << QStringLiteral("2");
        QTest::newRow("a digit more") << centred << QStringLiteral("99") << QStringLiteral("100");
        QTest::newRow("back to one digit") << centred << QStringLiteral("65536") << QStringLiteral("0");
        QTest::newRow("wider than the label") << centred << QStringLiteral("7") << QStringLiteral("2147483647");
        QTest::newRow("emptied") << centred << QStringLiteral("123") << QString();
        QTest::newRow("to the left") << left << QStringLiteral("8") << QStringLiteral("4711");
    }

    void samePixelsAsALabel()
    {
        QFETCH(int, alignment);
        QFETCH(QString, before);
        QFETCH(QString, text);

        QLabel label(before);
        ChangingLabel changing(before);
        label.setAlignment(Qt::Alignment(alignment));
        changing.setAlignment(Qt::Alignment(alignment));
        for (QWidget* each : std::initializer_list<QWidget*>{&label, &changing}) {
            LikeTheWindow(*each);
            each->show();
            QVERIFY(QTest::qWaitForWindowExposed(each));
        }
        QTest::qWait(kFrameMs);
        QCOMPARE(OnScreen(changing), OnScreen(label));

        // Repainted only where the label thinks the text changed.
        label.setText(text);
        changing.setText(text);
        QTest::qWait(kFrameMs);
        QCOMPARE(changing.text(), text);
        QCOMPARE(OnScreen(changing), OnScreen(label));
    }
};

QTEST_MAIN(TestChangingLabel)
#include "test_changing_label.moc"
