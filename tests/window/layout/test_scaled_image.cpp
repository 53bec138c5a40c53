// The scaled image against the label with scaled contents it stands in for:
// the link indicator's pictures, at their own size and squeezed.
#include "side_by_side.h"

#include "window/layout/scaled_image.h"

#include <QLabel>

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
        label.setAutoFillBackground(true); // as the window's pictures
        image.setAutoFillBackground(true);
        QVERIFY(ShowLikeTheWindow({&label, &image}, size));
        QCOMPARE(image.grab().toImage(), label.grab().toImage());
    }
};

QTEST_MAIN(TestScaledImage)
#include "test_scaled_image.moc"
