#pragma once

#include "luxctl/mqtt/publisher_settings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Home Assistant's MQTT discovery: a retained message on
//   PREFIX/sensor/<node>/<station>_illuminance/config
// announces a station as an illuminance sensor whose state is the retained
// TOPIC/<station>/lux and whose availability is TOPIC/status. <node> is the
// topic prefix made safe for a topic level ("plant/line1" is plant_line1),
// so every station of a line is one device and the ids stay the same across
// restarts.
inline constexpr char kHaDefaultPrefix[] = "homeassistant";

// The announcement of `station` of the line that publishes under `topic`.
RetainedMessage HaDiscoveryMessage(const QString& haPrefix, const QString& topic, std::uint8_t station,
                                   const QString& version);

// The topic of that announcement; an empty retained message there takes it back.
QByteArray HaDiscoveryTopic(const QString& haPrefix, const QString& topic, std::uint8_t station);
