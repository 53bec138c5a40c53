#pragma once

#include "luxctl/mqtt/broker_url.h"
#include "luxctl/mqtt/credentials.h"
#include "luxctl/mqtt/outbox.h"
#include "luxctl/reading.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

struct mosquitto;

struct PublisherSettings {
    BrokerUrl broker;
    QString topic = QStringLiteral("luxtool"); // the prefix of every topic
    int qos = 1;                               // 0 or 1
    QString clientId;                          // empty: the library makes one up
    Credentials credentials;
    QString caFile;                            // over TLS: the CA to trust; empty: the system's
    QString queueFile;                         // the readings not yet delivered
    std::size_t queueLimit = 100000;
};

// Publishes each reading to the broker:
//   PREFIX/<station>/reading  the reading as JSON
//   PREFIX/<station>/lux      the last good value, retained
//   PREFIX/status             "online", or "offline" (the connection's will), retained
//   PREFIX/dropped            readings dropped from a full queue so far, retained
// A reading waits in the queue file until the broker acknowledged it (QoS 1)
// or it was handed to the connection (QoS 0), so readings taken while the
// broker is away are sent in order, with their own times, when it is back.
//
// The network runs on a thread of its own: the library connects, resolves
// names and reconnects with blocking calls, and a broker that does not answer
// must never delay a poll's tick. publish() only writes the queue and hands
// the reading over (the library's publish is thread-safe); the library's
// callbacks come back to this object's thread as queued calls, so the queue
// is touched by one thread only.
class MqttPublisher : public QObject {
    Q_OBJECT
public:
    // nullptr with *error set when the queue file cannot be written.
    static std::unique_ptr<MqttPublisher> Create(const PublisherSettings& settings, QString* error);
    // Waits up to 2 s for what the broker has not acknowledged yet, then says
    // "offline" and disconnects.
    ~MqttPublisher() override;

    // Also takes in what the network thread reported since the last call, so
    // a poll that sleeps between its ticks without an event loop is served
    // at every reading; with an event loop that happens at once.
    void publish(const Reading& reading);

    bool isConnected() const { return connected_; }
    // The sentence failed() gave, once it did.
    const QString& failure() const { return failure_; }
    const Outbox& queue() const { return *outbox_; }

signals:
    // The broker cannot be used as given: its host is unknown or it refused
    // the login. One sentence that says what to check.
    void failed(const QString& sentence);

private:
    MqttPublisher(const PublisherSettings& settings, std::unique_ptr<Outbox> outbox);
    void runNetwork();
    bool waitBeforeRetry(int seconds);
    void sendWaiting();
    void onConnected();
    void onDisconnected();
    void onAcknowledged(int messageId);
    void fail(const QString& sentence);
    QByteArray topic(const QString& leaf) const;

    static void ConnectCallback(mosquitto*, void* self, int code);
    static void DisconnectCallback(mosquitto*, void* self, int code);
    static void PublishCallback(mosquitto*, void* self, int messageId);

    PublisherSettings settings_;
    std::unique_ptr<Outbox> outbox_;
    mosquitto* mosq_ = nullptr;
    bool connected_ = false;
    QString failure_;
    std::unordered_map<int, std::uint64_t> awaitingAck_; // message id -> queue id

    std::thread network_;
    std::mutex stopMutex_;
    std::condition_variable stopWake_;
    bool stopping_ = false;
};
