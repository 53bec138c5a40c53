#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Where the broker listens: "mqtt://host:port", the port 1883 when left out,
// or "mqtts://host:port" over TLS, the port 8883 when left out. A host may be
// a name, an IPv4 address or an IPv6 address in brackets.
struct BrokerUrl {
    QString host;
    std::uint16_t port = 1883;
    bool tls = false;
};

std::optional<BrokerUrl> ParseBrokerUrl(const QString& text);
