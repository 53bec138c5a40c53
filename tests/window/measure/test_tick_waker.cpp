// The wake-up that ends the event loop's wait when a tick is due: one wake-up
// a period while it follows a timer, none once stopped, and never a loop that
// keeps waking because a wake-up was left unread.
#include "window/measure/tick_waker.h"

#include <QElapsedTimer>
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

        constexpr int kPeriodMs = 20;
        QElapsedTimer clock;
        clock.start();
        waker.Follow(std::chrono::milliseconds(kPeriodMs));
        QTRY_VERIFY_WITH_TIMEOUT(wakeUps >= 3, 5000);
        // A wake-up left unread would wake the loop again at once, thousands of times.
        QVERIFY2(wakeUps <= clock.elapsed() / kPeriodMs + 1, qPrintable(QString::number(wakeUps)));

        waker.Stop();
        QTest::qWait(30); // a wake-up already due may still be read
        const int afterStop = wakeUps;
        QTest::qWait(60);
        QCOMPARE(wakeUps, afterStop);
    }
};

QTEST_MAIN(TestTickWaker)
#include "test_tick_waker.moc"
