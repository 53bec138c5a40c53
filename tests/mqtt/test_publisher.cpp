// The publisher against a real broker: what arrives on which topic, what
// survives an outage of the broker and a restart of the poller, and the
// errors an operator must see.
#include "luxctl/mqtt/publisher.h"
#include "luxctl/reading_json.h"
#include "test_broker.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

constexpr char kPrefix[] = "plant/line1";

Reading GoodReading(std::uint16_t lux, std::uint8_t station = 3)
{
    return {ReadingTimeNow(), station, Reading::Status::Good, lux};
}

} // namespace

class TestPublisher : public QObject {
    Q_OBJECT

    QTemporaryDir state_;

    PublisherSettings settingsFor(const TestBroker& broker, int qos = 1) const
    {
        PublisherSettings settings;
        settings.broker = {QStringLiteral("127.0.0.1"), broker.port()};
        settings.topic = kPrefix;
        settings.qos = qos;
        settings.queueFile = state_.filePath(QStringLiteral("queue-%1").arg(broker.port()));
        return settings;
    }

    static std::unique_ptr<MqttPublisher> Connected(const PublisherSettings& settings)
    {
        QString error;
        auto publisher = MqttPublisher::Create(settings, &error);
        if (publisher && !QTest::qWaitFor([&] { return publisher->isConnected(); }, 10000))
            qWarning("the publisher did not connect");
        return publisher;
    }

    // Publishes one reading every `periodMs`, `count` times, keeping them.
    static void PublishEvery(MqttPublisher& publisher, int periodMs, int count, QList<Reading>* taken)
    {
        for (int index = 0; index < count; ++index) {
            taken->append(GoodReading(static_cast<std::uint16_t>(100 + taken->size())));
            publisher.publish(taken->last());
            QTest::qWait(periodMs);
        }
    }

    static QList<QByteArray> Payloads(const QList<Reading>& readings)
    {
        QList<QByteArray> payloads;
        for (const Reading& reading : readings)
            payloads << ReadingJson(reading);
        return payloads;
    }

private slots:
    void readingsArriveOnTheirTopics_data()
    {
        QTest::addColumn<int>("qos");
        QTest::newRow("qos 0") << 0;
        QTest::newRow("qos 1") << 1;
    }

    void readingsArriveOnTheirTopics()
    {
        QFETCH(int, qos);
        TestBroker broker;
        QVERIFY(broker.start());
        const TestSubscriber subscriber(broker.port(), kPrefix);
        {
            const auto publisher = Connected(settingsFor(broker, qos));
            QVERIFY(publisher && publisher->isConnected());
            const Reading good = GoodReading(523);
            const Reading missed{ReadingTime::from(QDateTime::currentDateTime().addMSecs(100)), 3, Reading::Status::Missed, std::nullopt};
            publisher->publish(good);
            publisher->publish(missed);
            QVERIFY(subscriber.waitForPayloads("plant/line1/3/reading", 2));
            QCOMPARE(subscriber.payloadsOn("plant/line1/3/reading"), Payloads({good, missed}));
            QCOMPARE(subscriber.payloadsOn("plant/line1/3/lux"), QList<QByteArray>{"523"}); // good ones only
            QCOMPARE(subscriber.payloadsOn("plant/line1/status").value(0), "online");
            QCOMPARE(subscriber.payloadsOn("plant/line1/dropped").value(0), "0");
            QTRY_COMPARE(publisher->queue().size(), std::size_t(0));
        }
        // Ended cleanly: the state says so rather than waiting for the will.
        QVERIFY(subscriber.waitForPayloads("plant/line1/status", 2));
        QCOMPARE(subscriber.payloadsOn("plant/line1/status").last(), "offline");

        // A dashboard that subscribes later gets the retained values.
        const TestSubscriber late(broker.port(), kPrefix + QStringLiteral("/3"));
        QVERIFY(late.waitForPayloads("plant/line1/3/lux", 1));
        const auto lux = late.messages().first();
        QVERIFY(lux.retained);
        QCOMPARE(lux.payload, "523");
    }

    void aBrokerAwayTenSecondsMissesNothing()
    {
        TestBroker broker;
        QVERIFY(broker.start());
        const TestSubscriber subscriber(broker.port(), kPrefix);
        const auto publisher = Connected(settingsFor(broker));
        QVERIFY(publisher && publisher->isConnected());

        QList<Reading> taken;
        PublishEvery(*publisher, 200, 5, &taken);
        QTRY_COMPARE(publisher->stateText(), "broker up, 0 queued");
        const QDateTime wentDown = QDateTime::currentDateTime();
        broker.stop();
        QTRY_VERIFY(!publisher->isConnected());
        PublishEvery(*publisher, 200, 50, &taken); // ten seconds
        QVERIFY(publisher->queue().size() >= 45);
        const MqttPublisher::State down = publisher->state();
        QVERIFY(!down.connected);
        QVERIFY(std::abs(down.downSince.msecsTo(wentDown)) < 5000);
        QCOMPARE(down.queueFile, settingsFor(broker).queueFile);
        // The time alone while the outage began today; past midnight, its date too.
        const bool today = down.downSince.date() == QDate::currentDate();
        QCOMPARE(publisher->stateText(), QStringLiteral("broker down since %1, %2 queued")
                                             .arg(down.downSince.toString(today ? "HH:mm:ss" : "yyyy-MM-dd HH:mm:ss"))
                                             .arg(down.queued));
        QVERIFY(broker.start());
        PublishEvery(*publisher, 200, 5, &taken);

        // Once each, in order, each with the time it was taken.
        QVERIFY(subscriber.waitForPayloads("plant/line1/3/reading", taken.size()));
        QTest::qWait(500); // a duplicate would arrive by now
        QCOMPARE(subscriber.payloadsOn("plant/line1/3/reading"), Payloads(taken));
        QTRY_COMPARE(publisher->queue().size(), std::size_t(0));
    }

    void aPollThatSleepsBetweenTicksIsServedAtEachReading()
    {
        TestBroker broker;
        QVERIFY(broker.start());
        const TestSubscriber subscriber(broker.port(), kPrefix);
        QString error;
        const auto publisher = MqttPublisher::Create(settingsFor(broker), &error);
        QList<Reading> taken;
        for (int index = 0; index < 40; ++index) { // no event loop runs meanwhile
            taken << GoodReading(std::uint16_t(index));
            publisher->publish(taken.last());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        QVERIFY(publisher->isConnected());
        QVERIFY(publisher->queue().size() <= 2); // only the last acknowledgements not taken in yet
        QVERIFY(subscriber.waitForPayloads("plant/line1/3/reading", taken.size()));
        QCOMPARE(subscriber.payloadsOn("plant/line1/3/reading"), Payloads(taken));
    }

    void aPollerRestartedDuringAnOutageStillSendsWhatItQueued()
    {
        TestBroker broker;
        QVERIFY(broker.start());
        const TestSubscriber subscriber(broker.port(), kPrefix);
        const PublisherSettings settings = settingsFor(broker);
        QList<Reading> taken;
        {
            const auto publisher = Connected(settings);
            QVERIFY(publisher && publisher->isConnected());
            broker.stop();
            QTRY_VERIFY(!publisher->isConnected());
            PublishEvery(*publisher, 50, 20, &taken);
        } // the poller ends with the broker still away

        QString error;
        const auto restarted = MqttPublisher::Create(settings, &error);
        QVERIFY2(restarted, qPrintable(error));
        QCOMPARE(restarted->queue().size(), std::size_t(20));
        QVERIFY(broker.start());
        QVERIFY(subscriber.waitForPayloads("plant/line1/3/reading", taken.size()));
        QCOMPARE(subscriber.payloadsOn("plant/line1/3/reading"), Payloads(taken));
        QTRY_COMPARE(restarted->queue().size(), std::size_t(0));
    }

    void aFullQueueDropsTheOldestAndSaysHowMany()
    {
        TestBroker broker;
        PublisherSettings settings = settingsFor(broker);
        settings.queueLimit = 3;
        QString error;
        const auto publisher = MqttPublisher::Create(settings, &error);
        QList<Reading> taken;
        PublishEvery(*publisher, 0, 5, &taken); // the broker is not up yet
        QVERIFY(broker.start());
        const TestSubscriber subscriber(broker.port(), kPrefix);
        QVERIFY(subscriber.waitForPayloads("plant/line1/3/reading", 3));
        QCOMPARE(subscriber.payloadsOn("plant/line1/3/reading"), Payloads(taken.mid(2)));
        QCOMPARE(subscriber.payloadsOn("plant/line1/dropped").value(0), "2");
    }

    void aRefusedLoginIsAClearError()
    {
        TestBroker broker(QStringLiteral("poller"), QStringLiteral("right"));
        QVERIFY(broker.start());
        PublisherSettings settings = settingsFor(broker);
        settings.credentials = {QStringLiteral("poller"), QStringLiteral("wrong")};
        QString error;
        auto publisher = MqttPublisher::Create(settings, &error);
        QSignalSpy failed(publisher.get(), &MqttPublisher::failed);
        QVERIFY(failed.wait(10000));
        const QString sentence = failed.first().first().toString();
        QVERIFY2(sentence.contains("refused") && sentence.contains("LUXCTL_MQTT_USER"), qPrintable(sentence));

        settings.credentials.password = QStringLiteral("right");
        publisher.reset(); // it holds the queue file
        publisher = Connected(settings);
        QVERIFY(publisher && publisher->isConnected());
    }

    void anUnknownHostIsSaidOnceAndWaitedFor()
    {
        PublisherSettings settings;
        settings.broker = {QStringLiteral("no-such-broker.invalid"), 1883};
        settings.queueFile = state_.filePath(QStringLiteral("unknown-host"));
        QString error;
        const auto publisher = MqttPublisher::Create(settings, &error);
        QSignalSpy noticed(publisher.get(), &MqttPublisher::noticed);
        QSignalSpy failed(publisher.get(), &MqttPublisher::failed);
        QVERIFY(noticed.wait(10000));
        QVERIFY(noticed.first().first().toString().contains("no-such-broker.invalid"));
        publisher->publish(GoodReading(1));
        QTest::qWait(3500); // looked up again meanwhile
        QCOMPARE(noticed.size(), 1);
        QCOMPARE(failed.size(), 0);
        QVERIFY(publisher->failure().isEmpty());
        QCOMPARE(publisher->queue().size(), std::size_t(1));
    }

    void aQueueFileThatCannotBeWrittenIsAnError()
    {
        PublisherSettings settings;
        settings.queueFile = state_.filePath(QStringLiteral("no/such/directory/queue"));
        QString error;
        QVERIFY(!MqttPublisher::Create(settings, &error));
        QVERIFY(error.contains(settings.queueFile));
    }
};

QTEST_GUILESS_MAIN(TestPublisher)
#include "test_publisher.moc"
