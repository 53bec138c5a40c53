// The changing label against the label it stands in for: the same pixels for
// the counters' texts, and a new text repaints all that changed.
#include "side_by_side.h"

#include "window/layout/changing_label.h"

#include <QLabel>

namespace {

constexpr QSize kCounterSize(57, 17); // lblErrCounter's size in the window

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
        label.setAutoFillBackground(true); // as the window's counters
        changing.setAutoFillBackground(true);
        QVERIFY(ShowLikeTheWindow({&label, &changing}, kCounterSize));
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
