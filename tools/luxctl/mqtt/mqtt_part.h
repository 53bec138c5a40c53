#pragma once

#include "luxctl/mqtt/publisher_settings.h"
#include "luxctl/mqtt/reading_publisher.h"

#include <QString>

#include <functional>

// The MQTT part of luxctl, a plug-in beside the program (parts/optional_part.h)
// that only a poll with --mqtt loads: it holds the publisher and links
// libmosquitto and, through it, OpenSSL.
inline constexpr char kMqttPart[] = "mqtt";
inline constexpr char kMqttPartEntry[] = "luxctl_mqtt_publisher";

// The part's entry: a publisher for `settings` that hands each notice (an
// outage worth a word, such as a name that does not resolve yet) to
// `notice`; nullptr with *error set when the queue file cannot be written.
using MqttPartEntry = ReadingPublisher* (*)(const PublisherSettings& settings,
                                            std::function<void(const QString&)> notice, QString* error);

// Its second entry: RemoveRetained (retained_removal.h), for --ha-remove.
inline constexpr char kMqttPartRemovalEntry[] = "luxctl_mqtt_remove_retained";
using MqttPartRemovalEntry = bool (*)(const PublisherSettings& settings, const QByteArray& topic, QString* error);
