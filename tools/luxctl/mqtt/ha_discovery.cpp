/*
 * Builds the retained JSON message that announces one station, and the topic it goes to. The
 * message takes its topic from the same function that callers use to take an announcement back, so
 * both meet at one address.
 */
#include "luxctl/mqtt/ha_discovery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The topic prefix as a topic level of discovery, which takes only
// [A-Za-z0-9_-]: "plant/line1" is "plant_line1".
QString NodeId(const QString& topic)
{
    static const QRegularExpression kNotAllowed(QStringLiteral("[^A-Za-z0-9_-]"));
    return QString(topic).replace(kNotAllowed, QStringLiteral("_"));
}

} // namespace

QByteArray HaDiscoveryTopic(const QString& haPrefix, const QString& topic, std::uint8_t station)
{
    // With the prefix "homeassistant", topic "plant/line1" and station 7 this gives
    // "homeassistant/sensor/plant_line1/7_illuminance/config".
    return QStringLiteral("%1/sensor/%2/%3_illuminance/config").arg(haPrefix, NodeId(topic)).arg(station).toUtf8();
}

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
    // The ids use the cleaned node, but the state and availability topics keep the prefix as
    // given: for "plant/line1" and station 7 the state is read from "plant/line1/7/lux".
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
    return {HaDiscoveryTopic(haPrefix, topic, station), QJsonDocument(config).toJson(QJsonDocument::Compact)};
}
