#pragma once

#include "luxctl/metrics/poll_facts.h"
#include "luxctl/reading_sinks.h"

#include <QHostAddress>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// Where `luxctl poll --metrics` serves, and what it serves of.
struct MetricsSettings {
    QHostAddress address;
    quint16 port = 0;
    int baud = 9600;           // the line's, for the round trip's buckets
    std::uint8_t station = 1;
};

// "HOST:PORT", "[IPV6]:PORT", or a PORT alone (on 127.0.0.1, so that only
// this machine sees the figures unless another address is given); HOST is an
// IP address or localhost. nullopt with *error a sentence naming the option.
std::optional<MetricsSettings> ParseMetricsAddress(const QString& text, QString* error);

// Serves GET /metrics in the Prometheus text format from a thread of its own,
// with the poll's figures as of its last reading; anything else gets 404 or
// 405. The sink takes each reading on the poll's thread and asks `facts`
// for the rest there and then. nullptr with *error when it cannot listen.
std::unique_ptr<ReadingSink> ServeMetrics(const MetricsSettings& settings, std::function<PollFacts()> facts,
                                          QString* error);
