// The queue of undelivered readings: its order, what a restart finds in its
// file, its bound, and a file cut by a crash.
#include "luxctl/mqtt/outbox.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

Reading ReadingNumber(int number)
{
    const QDateTime start(QDate(2026, 12, 31), QTime(8, 0), Qt::OffsetFromUTC, 3600);
    return {ReadingTime::from(start.addMSecs(50 * number)), 1, Reading::Status::Good, std::uint16_t(number)};
}

// The lux of every reading still queued, oldest first, handing them out.
QList<int> DrainLux(Outbox& outbox)
{
    QList<int> lux;
    while (const Outbox::Entry* next = outbox.nextWaiting()) {
        lux << *next->reading.lux;
        outbox.markHandedOut();
    }
    return lux;
}

} // namespace

class TestOutbox : public QObject {
    Q_OBJECT

    QTemporaryDir directory_;
    QString path_;

    std::unique_ptr<Outbox> open(std::size_t limit = 100)
    {
        QString error;
        auto outbox = Outbox::Open(path_, limit, &error);
        if (!outbox)
            qWarning("%s", qPrintable(error));
        return outbox;
    }

private slots:
    void init()
    {
        path_ = directory_.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'-'
                                    + QString::fromUtf8(QTest::currentDataTag()));
    }

    void keepsOrderAndSurvivesARestart()
    {
        {
            const auto outbox = open();
            for (int number = 1; number <= 5; ++number)
                outbox->add(ReadingNumber(number));
            // Two went out; the first was acknowledged, the second was not.
            const std::uint64_t first = outbox->nextWaiting()->id;
            outbox->markHandedOut();
            outbox->markHandedOut();
            outbox->delivered(first);
            QCOMPARE(outbox->size(), std::size_t(4));
        } // the poller ends here
        const auto restarted = open();
        QCOMPARE(restarted->size(), std::size_t(4));
        const Outbox::Entry* oldest = restarted->nextWaiting();
        QCOMPARE(oldest->reading.time, ReadingNumber(2).time); // with its own time
        QCOMPARE(DrainLux(*restarted), QList<int>({2, 3, 4, 5}));
        restarted->add(ReadingNumber(6));
        QVERIFY(restarted->nextWaiting()->id > oldest->id); // ids keep rising
    }

    void aReadingLeavesOnlyWhenDeliveredAndInOrder()
    {
        auto outbox = open();
        for (int number = 1; number <= 3; ++number)
            outbox->add(ReadingNumber(number));
        QList<std::uint64_t> ids;
        while (const Outbox::Entry* next = outbox->nextWaiting()) {
            ids << next->id;
            outbox->markHandedOut();
        }
        outbox->delivered(ids[1]); // overtook the first
        QCOMPARE(outbox->size(), std::size_t(3));
        outbox->delivered(ids[0]);
        QCOMPARE(outbox->size(), std::size_t(1));
        outbox->delivered(ids[0]); // twice: nothing more
        QCOMPARE(outbox->size(), std::size_t(1));
        outbox->delivered(ids[2]);
        QCOMPARE(outbox->size(), std::size_t(0));
        QCOMPARE(QFileInfo(path_).size(), 0); // emptied, the file is too
        outbox.reset();
        QCOMPARE(open()->size(), std::size_t(0));
    }

    void atTheBoundTheOldestWaitingAreDroppedAndCounted()
    {
        {
            const auto outbox = open(3);
            outbox->add(ReadingNumber(1));
            outbox->markHandedOut(); // on the wire: stays
            for (int number = 2; number <= 6; ++number)
                outbox->add(ReadingNumber(number));
            QCOMPARE(outbox->size(), std::size_t(3));
            QCOMPARE(outbox->dropped(), std::uint64_t(3));
        }
        {
            const auto restarted = open(3);
            QCOMPARE(restarted->dropped(), std::uint64_t(3));
            QCOMPARE(DrainLux(*restarted), QList<int>({1, 5, 6}));
        }

        for (int reopened = 0; reopened < 2; ++reopened) { // a lower bound since, dropping once
            const auto smaller = open(1);
            QCOMPARE(DrainLux(*smaller), QList<int>({6}));
            QCOMPARE(smaller->dropped(), std::uint64_t(5));
        }
    }

    void theFileStaysSmallUnderLongUse()
    {
        auto outbox = open(5000);
        for (int number = 1; number <= 2000; ++number) {
            outbox->add(ReadingNumber(number));
            outbox->add(ReadingNumber(number));
            const std::uint64_t id = outbox->nextWaiting()->id;
            outbox->markHandedOut();
            outbox->delivered(id); // one of the two delivered: the queue grows by one
            if (number > 1000) {
                const std::uint64_t next = outbox->nextWaiting()->id;
                outbox->markHandedOut();
                outbox->delivered(next);
            }
        }
        QCOMPARE(outbox->size(), std::size_t(1000));
        QVERIFY2(QFileInfo(path_).size() < 3 * 1000 * 100, qPrintable(QString::number(QFileInfo(path_).size())));
        outbox.reset();
        QCOMPARE(open(5000)->size(), std::size_t(1000));
    }

    // The line a crash cut is skipped, and stays skipped after later runs:
    // "-1" cut from "-10" must never deliver reading 1.
    void aLineCutByACrashIsSkipped_data()
    {
        QTest::addColumn<QByteArray>("fragment");
        QTest::newRow("a reading cut") << QByteArray("+2 {\"lux\":2,\"sta");
        QTest::newRow("a delivery cut") << QByteArray("-1");
        QTest::newRow("a drop cut") << QByteArray("x1");
    }

    void aLineCutByACrashIsSkipped()
    {
        QFETCH(QByteArray, fragment);
        open()->add(ReadingNumber(1));
        QFile file(path_);
        QVERIFY(file.open(QIODevice::Append));
        file.write(fragment);
        file.close();
        auto outbox = open();
        QCOMPARE(DrainLux(*outbox), QList<int>({1}));
        QCOMPARE(outbox->dropped(), std::uint64_t(0));
        outbox.reset();
        open()->add(ReadingNumber(3));
        outbox = open();
        QCOMPARE(DrainLux(*outbox), QList<int>({1, 3}));
        QCOMPARE(outbox->dropped(), std::uint64_t(0));
    }

    void aFileThatCannotBeWrittenIsAnError()
    {
        QString error;
        QVERIFY(!Outbox::Open(directory_.path(), 10, &error)); // a directory
        QVERIFY(error.contains(directory_.path()));
    }

    void aFileInUseIsAnError()
    {
        const auto first = open();
        QString error;
        QVERIFY(!Outbox::Open(path_, 10, &error));
        QVERIFY2(error.contains(QString::number(QCoreApplication::applicationPid())), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestOutbox)
#include "test_outbox.moc"
