#include "luxctl/mqtt/ha_discovery.h"

#include "luxctl/mqtt/mqtt_client.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <mosquitto.h>

#include <atomic>

namespace {

constexpr int kKeepAliveSeconds = 10;
constexpr int kAcknowledgedWithinMs = 10000;

// The topic prefix as a topic level of discovery, which takes only
// [A-Za-z0-9_-]: "plant/line1" is "plant_line1".
QString NodeId(const QString& topic)
{
    static const QRegularExpression kNotAllowed(QStringLiteral("[^A-Za-z0-9_-]"));
    return QString(topic).replace(kNotAllowed, QStringLiteral("_"));
}

QByteArray DiscoveryTopic(const QString& haPrefix, const QString& topic, std::uint8_t station)
{
    return QStringLiteral("%1/sensor/%2/%3_illuminance/config").arg(haPrefix, NodeId(topic)).arg(station).toUtf8();
}

} // namespace

RetainedMessage HaDiscoveryMessage(const QString& haPrefix, const QString& topic, std::uint8_t station,
                                   const QString& version)
{
    const QString node = NodeId(topic);
    const QJsonObject device{
        {"identifiers", QJsonArray{QStringLiteral("luxtool_") + node}},
        {"name", topic},
        {"model", QStringLiteral("Modbus-RTU illuminance sensors polled by luxctl")},
        {"sw_version", version},
    };
    const QJsonObject config{
        {"name", QStringLiteral("Station %1 illuminance").arg(station)},
        {"unique_id", QStringLiteral("luxtool_%1_%2_illuminance").arg(node).arg(station)},
        {"device_class", "illuminance"},
        {"unit_of_measurement", "lx"},
        {"state_class", "measurement"},
        {"state_topic", QStringLiteral("%1/%2/lux").arg(topic).arg(station)},
        {"availability_topic", topic + QStringLiteral("/status")},
        {"payload_available", "online"},
        {"payload_not_available", "offline"},
        {"device", device},
    };
    return {DiscoveryTopic(haPrefix, topic, station), QJsonDocument(config).toJson(QJsonDocument::Compact)};
}

bool RemoveHaDiscovery(const PublisherSettings& settings, const QString& haPrefix, std::uint8_t station,
                       QString* error)
{
    std::atomic<bool> acknowledged = false;
    mosquitto* mosq = NewMqttClient(settings, &acknowledged);
    mosquitto_publish_callback_set(mosq, [](mosquitto*, void* done, int) {
        static_cast<std::atomic<bool>*>(done)->store(true);
    });
    const QByteArray host = settings.broker.host.toUtf8();
    const QByteArray topic = DiscoveryTopic(haPrefix, settings.topic, station);
    int code = mosquitto_connect(mosq, host.constData(), settings.broker.port, kKeepAliveSeconds);
    if (code == MOSQ_ERR_SUCCESS)
        code = mosquitto_publish(mosq, nullptr, topic.constData(), 0, nullptr, 1, true);
    const QDeadlineTimer deadline(kAcknowledgedWithinMs);
    while (code == MOSQ_ERR_SUCCESS && !acknowledged && !deadline.hasExpired())
        code = mosquitto_loop(mosq, 100, 1);
    if (acknowledged) {
        mosquitto_disconnect(mosq);
        mosquitto_loop(mosq, 100, 1);
    }
    mosquitto_destroy(mosq);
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
