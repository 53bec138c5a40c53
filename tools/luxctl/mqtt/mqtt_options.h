#pragma once

#include "luxctl/mqtt/publisher_settings.h"

#include <QCommandLineParser>
#include <QProcessEnvironment>
#include <QString>


// The options of `luxctl poll` that publish its readings, read from its
// parser by name:
//   --mqtt URL         the broker, mqtt://host:port or mqtts://host:port (TLS)
//   --ca-file FILE     over TLS, the CA that signed the broker's certificate
//                      (default: the system's CAs)
//   --topic PREFIX     the prefix of every topic (default "luxtool")
//   --qos 0|1          default 1: nothing lost
//   --client-id ID     default: one the library makes up
//   --ha-discovery     announce the station to Home Assistant (ha_discovery.h)
//   --ha-remove        take that announcement back, and do nothing else (also
//                      with --ha-discovery, which a settings file may give)
//   --ha-prefix PREFIX Home Assistant's discovery prefix (default "homeassistant")
// The login comes from the environment (see credentials.h).

struct MqttSetup {
    enum class Outcome { NotAsked, Ready, BadUsage, BadBroker };
    Outcome outcome = Outcome::NotAsked;
    PublisherSettings settings; // with Ready
    QString error;              // with BadUsage or BadBroker (both exit 2)
    // With Ready: the discovery prefix when --ha-discovery or --ha-remove
    // asks for one, else empty.
    QString haPrefix;
    bool haRemove = false;
};

// logFile: the poll's --output, beside which the queue lies when the service
// manager gives no state directory; port: the poll's line. Without either,
// the queue is named from --config, else from the port and the topic.
MqttSetup MqttSetupFrom(const QCommandLineParser& parser, const QString& logFile, const QString& port,
                        const QProcessEnvironment& environment);
