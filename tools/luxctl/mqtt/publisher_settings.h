#pragma once

#include "luxctl/mqtt/broker_url.h"
#include "luxctl/mqtt/credentials.h"

#include <QString>

#include <QByteArray>

#include <cstddef>
#include <vector>

// A message the broker keeps for every subscriber that comes later.
struct RetainedMessage {
    QByteArray topic;
    QByteArray payload;
};

// How a poll publishes to its broker (see publisher.h).
struct PublisherSettings {
    BrokerUrl broker;
    QString topic = QStringLiteral("luxtool"); // the prefix of every topic
    int qos = 1;                               // 0 or 1
    QString clientId;                          // empty: the library makes one up
    Credentials credentials;
    QString caFile;                            // over TLS: the CA to trust; empty: the system's
    QString queueFile;                         // the readings not yet delivered
    std::size_t queueLimit = 100000;
    std::vector<RetainedMessage> announcements; // published at QoS 1 at every connection, after "online"
};
