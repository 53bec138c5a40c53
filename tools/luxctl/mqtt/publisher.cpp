#include "luxctl/mqtt/publisher.h"

#include "luxctl/mqtt/mqtt_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeepAliveSeconds = 30;
// Trying a plant's own broker is cheap, and its return should be noticed at
// once: an attempt a second after the last one began, never backing off, and
// one the broker has not answered in 2 s (a host that drops what is sent to
// it) gives way to the next.
constexpr auto kRetryEvery = std::chrono::seconds(1);
constexpr auto kAnswerWithin = std::chrono::seconds(2);
constexpr auto kDrainStep = std::chrono::milliseconds(10);
// Readings on the wire at once; the rest wait in the queue file, where the
// bound and the order are ours.
constexpr std::size_t kAwaitingAckAtMost = 100;
constexpr char kOnline[] = "online";
constexpr char kOffline[] = "offline";

int Publish(mosquitto* mosq, const QByteArray& topic, const QByteArray& payload, int qos, bool retain,
            int* messageId = nullptr)
{
    return mosquitto_publish(mosq, messageId, topic.constData(), int(payload.size()), payload.constData(), qos, retain);
}

} // namespace

std::unique_ptr<MqttPublisher> MqttPublisher::Create(const PublisherSettings& settings, QString* error)
{
    auto outbox = Outbox::Open(settings.queueFile, settings.queueLimit, error);
    if (!outbox)
        return nullptr;
    return std::unique_ptr<MqttPublisher>(new MqttPublisher(settings, std::move(outbox)));
}

MqttPublisher::MqttPublisher(const PublisherSettings& settings, std::unique_ptr<Outbox> outbox)
    : settings_(settings), outbox_(std::move(outbox))
{
    mosq_ = NewMqttClient(settings_, this);
    const QByteArray status = topic(QStringLiteral("status"));
    mosquitto_will_set(mosq_, status.constData(), int(qstrlen(kOffline)), kOffline, settings_.qos, true);
    mosquitto_connect_callback_set(mosq_, ConnectCallback);
    mosquitto_disconnect_callback_set(mosq_, DisconnectCallback);
    mosquitto_publish_callback_set(mosq_, PublishCallback);
    network_ = std::thread([this] { runNetwork(); });
}

MqttPublisher::~MqttPublisher()
{
    {
        const std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopWake_.notify_all();
    network_.join();
    mosquitto_destroy(mosq_);
}

std::size_t MqttPublisher::drain(std::chrono::milliseconds limit, const std::function<bool()>& cutShort)
{
    const QDeadlineTimer deadline(limit);
    for (;;) {
        takeInReports();
        sendWaiting();
        if (outbox_->size() == 0 || !failure_.isEmpty() || deadline.hasExpired() || cutShort())
            return outbox_->size();
        std::this_thread::sleep_for(kDrainStep);
    }
}

MqttPublisher::State MqttPublisher::state() const
{
    return {connected_, connected_ ? QDateTime() : downSince_, outbox_->size(), settings_.queueFile};
}

QString MqttPublisher::stateText() const
{
    const State now = state();
    QString broker = QStringLiteral("broker up");
    if (!now.connected) {
        const bool today = now.downSince.date() == QDate::currentDate();
        broker = QStringLiteral("broker down since ")
                 + now.downSince.toString(today ? QStringLiteral("HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return broker + QStringLiteral(", %1 queued").arg(now.queued);
}

QByteArray MqttPublisher::topic(const QString& leaf) const
{
    return (settings_.topic + u'/' + leaf).toUtf8();
}

void MqttPublisher::publish(const Reading& reading)
{
    takeInReports();
    outbox_->add(reading);
    sendWaiting();
}

// The network thread's reports come as queued calls; a poll that sleeps
// between its ticks runs no event loop to take them in. All of the thread's
// posted events are taken: only then does Qt drop the delivered ones from its
// list, which would otherwise keep a slot for every report (some 3 MB an hour
// at 20 readings a second).
void MqttPublisher::takeInReports()
{
    QCoreApplication::sendPostedEvents();
}

void MqttPublisher::sendWaiting()
{
    while (connected_ && awaitingAck_.size() < kAwaitingAckAtMost) {
        const Outbox::Entry* next = outbox_->nextWaiting();
        if (!next)
            return;
        const Reading& reading = next->reading;
        const QString station = QString::number(reading.station);
        int messageId = 0;
        if (Publish(mosq_, topic(station + QStringLiteral("/reading")), next->json, settings_.qos, false,
                    &messageId)
            != MOSQ_ERR_SUCCESS)
            return; // the connection just went: the reading waits for the next one
        if (reading.lux)
            Publish(mosq_, topic(station + QStringLiteral("/lux")), QByteArray::number(*reading.lux), settings_.qos,
                    true);
        const std::uint64_t id = next->id;
        outbox_->markHandedOut();
        if (settings_.qos == 0)
            outbox_->delivered(id); // at most once: handed over is as far as it goes
        else
            awaitingAck_[messageId] = id;
    }
}

void MqttPublisher::onConnected()
{
    connected_ = true;
    Publish(mosq_, topic(QStringLiteral("dropped")), QByteArray::number(static_cast<qulonglong>(outbox_->dropped())),
            settings_.qos, true);
    sendWaiting();
}

void MqttPublisher::onDisconnected()
{
    // What is awaiting its acknowledgement stays with the connection, which
    // sends it again once it is back; until then nothing new is handed over.
    if (!connected_)
        return;
    connected_ = false;
    downSince_ = QDateTime::currentDateTime();
}

void MqttPublisher::onAcknowledged(int messageId)
{
    const auto awaited = awaitingAck_.find(messageId);
    if (awaited == awaitingAck_.end())
        return; // the retained value or the state, not a queued reading
    outbox_->delivered(awaited->second);
    awaitingAck_.erase(awaited);
    sendWaiting();
}

void MqttPublisher::fail(const QString& sentence)
{
    if (!failure_.isEmpty())
        return;
    failure_ = sentence;
    emit failed(sentence);
}

void MqttPublisher::notice(const QString& sentence)
{
    if (failure_.isEmpty())
        emit noticed(sentence);
}

// The network thread: connect, then serve the socket until told to stop,
// trying again every second while the broker is away.
void MqttPublisher::runNetwork()
{
    const QByteArray host = settings_.broker.host.toUtf8();
    const auto report = [this](void (MqttPublisher::*slot)(const QString&), const QString& sentence) {
        QMetaObject::invokeMethod(this, [this, slot, sentence] { (this->*slot)(sentence); }, Qt::QueuedConnection);
    };
    bool nameReported = false;
    // Asynchronous, as every attempt after it: a broker that does not answer
    // never holds up stopping.
    int code = mosquitto_connect_async(mosq_, host.constData(), settings_.broker.port, kKeepAliveSeconds);
    for (;;) {
        const Clock::time_point began = Clock::now();
        code = serveAttempt(code, began);
        if (stopRequested())
            break;
        if (answered_)
            nameReported = false;
        if (code == MOSQ_ERR_EAI && !nameReported) {
            nameReported = true;
            report(&MqttPublisher::notice,
                   QStringLiteral("cannot find the broker host %1 (yet): the readings wait in the queue and the name "
                                  "is looked up again every second; check the broker's URL if this lasts.")
                       .arg(settings_.broker.host));
        }
        if (code == MOSQ_ERR_TLS && !answered_) { // the handshake failed: a certificate that will not mend
            report(&MqttPublisher::fail,
                   QStringLiteral("the broker at %1:%2 did not prove who it is over TLS: check --ca-file and that the "
                                  "URL names the host its certificate is for.")
                       .arg(settings_.broker.host)
                       .arg(settings_.broker.port));
            refused_ = true;
        }
        if (refused_) {
            waitUntil(Clock::time_point::max());
            return;
        }
        if (!waitUntil(began + kRetryEvery))
            break;
        code = mosquitto_reconnect_async(mosq_);
    }
    // A clean end: the state, then the goodbye that keeps the will unsent.
    if (code == MOSQ_ERR_SUCCESS && answered_
        && Publish(mosq_, topic(QStringLiteral("status")), kOffline, 0, true) == MOSQ_ERR_SUCCESS) {
        mosquitto_disconnect(mosq_);
        for (int round = 0; round < 10 && mosquitto_loop(mosq_, 100, 1) == MOSQ_ERR_SUCCESS; ++round) {
        }
    }
}

// Serves the connection attempt that `code` says is under way until the
// connection ends, the broker leaves the attempt unanswered too long, or
// stopping; the code it ended with.
int MqttPublisher::serveAttempt(int code, Clock::time_point began)
{
    answered_ = false;
    while (code == MOSQ_ERR_SUCCESS) {
        code = mosquitto_loop(mosq_, 100, 1); // returns at least every 100 ms
        if (stopRequested())
            break;
        if (!answered_ && Clock::now() - began > kAnswerWithin)
            return MOSQ_ERR_CONN_LOST; // the next attempt drops this one's socket
    }
    return code;
}

bool MqttPublisher::stopRequested()
{
    const std::lock_guard lock(stopMutex_);
    return stopping_;
}

// False when told to stop meanwhile.
bool MqttPublisher::waitUntil(Clock::time_point time)
{
    std::unique_lock lock(stopMutex_);
    const auto stop = [this] { return stopping_; };
    if (time == Clock::time_point::max())
        stopWake_.wait(lock, stop);
    else
        stopWake_.wait_until(lock, time, stop);
    return !stopping_;
}

void MqttPublisher::ConnectCallback(mosquitto* mosq, void* self, int code)
{
    auto* publisher = static_cast<MqttPublisher*>(self);
    publisher->answered_ = true;
    if (code == 0) {
        Publish(mosq, publisher->topic(QStringLiteral("status")), kOnline, publisher->settings_.qos, true);
        // At every connection, so that a broker that lost its retained
        // messages has them again.
        for (const RetainedMessage& message : publisher->settings_.announcements)
            Publish(mosq, message.topic, message.payload, 1, true);
        QMetaObject::invokeMethod(publisher, [publisher] { publisher->onConnected(); }, Qt::QueuedConnection);
        return;
    }
    if (code == CONNACK_REFUSED_SERVER_UNAVAILABLE)
        return; // the broker is up but not serving yet: an outage like any other
    publisher->refused_ = true;
    const QString sentence =
        QStringLiteral("the broker at %1:%2 refused the connection (%3): check %4 and the password.")
            .arg(publisher->settings_.broker.host)
            .arg(publisher->settings_.broker.port)
            .arg(QString::fromUtf8(mosquitto_connack_string(code)), QLatin1String(kUserVariable));
    QMetaObject::invokeMethod(publisher, [publisher, sentence] { publisher->fail(sentence); }, Qt::QueuedConnection);
}

void MqttPublisher::DisconnectCallback(mosquitto*, void* self, int)
{
    auto* publisher = static_cast<MqttPublisher*>(self);
    QMetaObject::invokeMethod(publisher, [publisher] { publisher->onDisconnected(); }, Qt::QueuedConnection);
}

void MqttPublisher::PublishCallback(mosquitto*, void* self, int messageId)
{
    auto* publisher = static_cast<MqttPublisher*>(self);
    QMetaObject::invokeMethod(publisher, [publisher, messageId] { publisher->onAcknowledged(messageId); },
                              Qt::QueuedConnection);
}
