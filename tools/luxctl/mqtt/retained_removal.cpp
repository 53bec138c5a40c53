/*
 * Connects, publishes one message and turns the network loop by hand on the calling thread, which
 * is blocked until the publish callback sets a flag, the library reports an error or time runs
 * out.
 */
#include "luxctl/mqtt/retained_removal.h"

#include "luxctl/mqtt/mqtt_client.h"

#include <QDeadlineTimer>

#include <mosquitto.h>

#include <atomic>

namespace {

constexpr int kKeepAliveSeconds = 10;
constexpr int kAcknowledgedWithinMs = 10000;

} // namespace

bool RemoveRetained(const PublisherSettings& settings, const QByteArray& topic, QString* error)
{
    // The client holds this flag's address as its user data, so the flag has to outlive
    // mosquitto_destroy() below.
    std::atomic<bool> acknowledged = false;
    mosquitto* mosq = NewMqttClient(settings, &acknowledged);
    mosquitto_publish_callback_set(mosq, [](mosquitto*, void* done, int) {
        static_cast<std::atomic<bool>*>(done)->store(true);
    });
    const QByteArray host = settings.broker.host.toUtf8();
    int code = mosquitto_connect(mosq, host.constData(), settings.broker.port, kKeepAliveSeconds);
    // At QoS 0 the callback would fire once the message was sent, proving nothing about the
    // broker.
    if (code == MOSQ_ERR_SUCCESS)
        code = mosquitto_publish(mosq, nullptr, topic.constData(), 0, nullptr, 1, true);
    const QDeadlineTimer deadline(kAcknowledgedWithinMs);
    // Each turn waits up to 100 ms, and an error ends the loop without reconnecting.
    while (code == MOSQ_ERR_SUCCESS && !acknowledged && !deadline.hasExpired())
        code = mosquitto_loop(mosq, 100, 1);
    if (acknowledged) {
        mosquitto_disconnect(mosq);
        mosquitto_loop(mosq, 100, 1);
    }
    mosquitto_destroy(mosq);
    // A code still at success means the deadline ended the loop.
    if (!acknowledged)
        *error = QStringLiteral("the broker at %1:%2 did not take the removal of %3 (%4): check that it is up, "
                                "the URL and the login, then run --ha-remove again.")
                     .arg(settings.broker.host)
                     .arg(settings.broker.port)
                     .arg(QString::fromUtf8(topic))
                     .arg(code == MOSQ_ERR_SUCCESS ? QStringLiteral("no answer in time")
                                                   : QString::fromUtf8(mosquitto_strerror(code)));
    return acknowledged;
}
