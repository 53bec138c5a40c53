// The scaled image against the label with scaled contents it stands in for:
// the link indicator's pictures, at their own size and squeezed.
#include "window/layout/scaled_image.h"
#include "window/layout/window_layout.h"

#include <QLabel>
#include <QScreen>
#include <QTest>

class TestScaledImage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(resources); }

    void samePixelsAsALabel_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QSize>("size");

        QTest::newRow("green, its own size") << QStringLiteral(":/indicator/green.png") << QSize(16, 16);
        QTest::newRow("red, a pixel narrower") << QStringLiteral(":/indicator/red.png") << QSize(15, 16);
        QTest::newRow("yellow, stretched") << QStringLiteral(":/indicator/yellow.png") << QSize(40, 24);
    }

    void samePixelsAsALabel()
    {
        QFETCH(QString, picture);
        QFETCH(QSize, size);

        const QPixmap pixmap(picture);
        QVERIFY(!pixmap.isNull());
        QLabel label;
        label.setPixmap(pixmap);
        label.setScaledContents(true);
        ScaledImage image(pixmap);
        for (QWidget* each : std::initializer_list<QWidget*>{&label, &image}) {
            each->setPalette(layout::Grey(each->palette()));
            each->setAutoFillBackground(true);
            each->resize(size);
            each->show();
            QVERIFY(QTest::qWaitForWindowExposed(each));
        }
        QCOMPARE(image.grab().toImage(), label.grab().toImage());
    }
};

QTEST_MAIN(TestScaledImage)
#include "test_scaled_image.moc"
