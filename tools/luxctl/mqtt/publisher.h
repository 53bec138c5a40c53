#pragma once

#include "luxctl/mqtt/outbox.h"
#include "luxctl/mqtt/publisher_settings.h"
#include "luxctl/mqtt/reading_publisher.h"
#include "luxctl/reading.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

struct mosquitto;


// Publishes each reading to the broker:
//   PREFIX/<station>/reading  the reading as JSON
//   PREFIX/<station>/lux      the last good value, retained
//   PREFIX/status             "online", or "offline" (the connection's will), retained
//   PREFIX/dropped            readings dropped from a full queue so far, retained
// and the settings' announcements (Home Assistant's discovery), retained.
// A reading waits in the queue file until the broker acknowledged it (QoS 1)
// or it was handed to the connection (QoS 0), so readings taken while the
// broker is away are sent in order, with their own times, when it is back.
//
// A broker that is down, refuses connections or whose name does not resolve
// yet is an outage: it is tried again every second for as long as it lasts.
// Only what trying again cannot mend fails (see failed()).
//
// The network runs on a thread of its own: the library resolves names with
// blocking calls, and a broker that does not answer must never delay a
// poll's tick. publish() only writes the queue and hands the reading over
// (the library's publish is thread-safe); the library's callbacks come back
// to this object's thread as queued calls, so the queue is touched by one
// thread only.
class MqttPublisher : public QObject, public ReadingPublisher {
    Q_OBJECT
public:
    // nullptr with *error set when the queue file cannot be written.
    static std::unique_ptr<MqttPublisher> Create(const PublisherSettings& settings, QString* error);
    // Says "offline" and disconnects; what is still queued stays in the queue
    // file for the next run (drain() first to send it).
    ~MqttPublisher() override;

    // Also takes in what the network thread reported since the last call, so
    // a poll that sleeps between its ticks without an event loop is served
    // at every reading; with an event loop that happens at once.
    void publish(const Reading& reading) override;

    std::size_t drain(std::chrono::milliseconds limit, const std::function<bool()>& cutShort) override;
    State state() const override;
    QString stateText() const override;

    bool isConnected() const { return connected_; }
    // The sentence failed() gave, once it did.
    const QString& failure() const override { return failure_; }
    const Outbox& queue() const { return *outbox_; }

signals:
    // The broker cannot be used as given and trying again will not mend it:
    // it refused the login, or its certificate does not check out. One
    // sentence that says what to check.
    void failed(const QString& sentence);
    // An outage the operator should hear of once, such as a host name that
    // does not resolve (yet); the publisher keeps trying.
    void noticed(const QString& sentence);

private:
    MqttPublisher(const PublisherSettings& settings, std::unique_ptr<Outbox> outbox);
    void runNetwork();
    int serveAttempt(int code, std::chrono::steady_clock::time_point began);
    bool stopRequested();
    bool waitUntil(std::chrono::steady_clock::time_point time);
    void takeInReports();
    void sendWaiting();
    void onConnected();
    void onDisconnected();
    void onAcknowledged(int messageId);
    void fail(const QString& sentence);
    void notice(const QString& sentence);
    QByteArray topic(const QString& leaf) const;

    static void ConnectCallback(mosquitto*, void* self, int code);
    static void DisconnectCallback(mosquitto*, void* self, int code);
    static void PublishCallback(mosquitto*, void* self, int messageId);

    PublisherSettings settings_;
    std::unique_ptr<Outbox> outbox_;
    mosquitto* mosq_ = nullptr;
    bool connected_ = false;
    QDateTime downSince_ = QDateTime::currentDateTime();
    QString failure_;
    std::unordered_map<int, std::uint64_t> awaitingAck_; // message id -> queue id

    // The network thread's own: whether the broker answered the current
    // connection attempt, and whether it refused it for good.
    bool answered_ = false;
    bool refused_ = false;

    std::thread network_;
    std::mutex stopMutex_;
    std::condition_variable stopWake_;
    bool stopping_ = false;
};
