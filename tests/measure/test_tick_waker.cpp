// The wake-up that ends the event loop's wait when a tick is due: one wake-up
// a period while it follows a timer, none once stopped, and never a loop that
// keeps waking because a wake-up was left unread.
#include "measure/tick_waker.h"

#include <QSocketNotifier>
#include <QTest>

class TestTickWaker : public QObject {
    Q_OBJECT

private slots:
    void wakesOncePerPeriodUntilStopped()
    {
        TickWaker waker;
        auto* notifier = waker.findChild<QSocketNotifier*>();
        if (!notifier)
            QSKIP("no kernel timer to wake on here");
        int wakeUps = 0;
        connect(notifier, &QSocketNotifier::activated, this, [&] { ++wakeUps; });

        waker.Follow(std::chrono::milliseconds(20));
        QTest::qWait(110); // five periods
        QVERIFY2(wakeUps >= 3 && wakeUps <= 6, qPrintable(QString::number(wakeUps)));

        waker.Stop();
        QTest::qWait(30); // a wake-up already due may still be read
        const int afterStop = wakeUps;
        QTest::qWait(60);
        QCOMPARE(wakeUps, afterStop);
    }
};

QTEST_MAIN(TestTickWaker)
#include "test_tick_waker.moc"
