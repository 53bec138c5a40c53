#pragma once

#include "luxctl/reading.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>

// A poll's readings to a broker, as the poll sees the publisher that the
// MQTT part (mqtt_part.h) makes: MqttPublisher, behind this interface so
// that luxctl itself links nothing of MQTT.
class ReadingPublisher {
public:
    virtual ~ReadingPublisher() = default;

    virtual void publish(const Reading& reading) = 0;

    // Sends what is queued, reconnecting as needed, until the queue is empty,
    // the broker failed for good, `limit` has passed or `cutShort` says so.
    // The number of readings left in the queue.
    virtual std::size_t drain(std::chrono::milliseconds limit, const std::function<bool()>& cutShort) = 0;

    struct State {
        bool connected = false;
        QDateTime downSince; // while not connected: since the connection went, or since the start
        std::size_t queued = 0;
        QString queueFile;
    };
    virtual State state() const = 0;
    // The state in a phrase: "broker up, 0 queued", "broker down since 10:54:29, 37 queued".
    virtual QString stateText() const = 0;

    // Empty until the broker failed for good; then one sentence that says
    // what to check.
    virtual const QString& failure() const = 0;
};
