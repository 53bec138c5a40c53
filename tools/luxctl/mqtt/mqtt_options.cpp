/*
 * Turns the parsed command line and the environment into an MqttSetup, or into an outcome with an
 * error text. The checks run in order and the first that fails ends the call, so the password file
 * is read only when the options before it hold up. The publisher settings are filled in after the
 * last check, and the queue file's folder is made at the very end.
 */
#include "luxctl/mqtt/mqtt_options.h"

#include "luxctl/mqtt/ha_discovery.h"
#include "luxctl/mqtt/poll_config.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The characters + and # are MQTT's wildcards, which a topic to publish on may not contain.
bool IsTopicPrefix(const QString& topic)
{
    return !topic.isEmpty() && !topic.contains(u'+') && !topic.contains(u'#');
}

} // namespace

MqttSetup MqttSetupFrom(const QCommandLineParser& parser, const QString& logFile, const QString& port,
                        const QProcessEnvironment& environment)
{
    MqttSetup setup;
    // Works on setup itself and returns a copy, so a failed setup still carries what was set
    // before, such as haRemove.
    const auto fail = [&setup](MqttSetup::Outcome outcome, const QString& error) {
        setup.outcome = outcome;
        setup.error = error;
        return setup;
    };
    const bool haDiscovery = parser.isSet(QStringLiteral("ha-discovery"));
    setup.haRemove = parser.isSet(QStringLiteral("ha-remove"));
    // Without a broker the outcome stays NotAsked. The discovery options are refused here, while
    // --topic, --qos and the others pass unremarked.
    if (!parser.isSet(QStringLiteral("mqtt"))) {
        for (const char* option : {"ha-discovery", "ha-remove", "ha-prefix"})
            if (parser.isSet(QLatin1String(option)))
                return fail(MqttSetup::Outcome::BadUsage,
                            QStringLiteral("--%1 is for a broker; give it with --mqtt URL.").arg(QLatin1String(option)));
        return setup;
    }
    if (parser.isSet(QStringLiteral("ha-prefix")) && !haDiscovery && !setup.haRemove)
        return fail(MqttSetup::Outcome::BadUsage, QStringLiteral("--ha-prefix goes with --ha-discovery or --ha-remove."));
    const QString haPrefix = parser.isSet(QStringLiteral("ha-prefix")) ? parser.value(QStringLiteral("ha-prefix"))
                                                                       : QLatin1String(kHaDefaultPrefix);
    if (!IsTopicPrefix(haPrefix))
        return fail(MqttSetup::Outcome::BadUsage,
                    QStringLiteral("--ha-prefix takes a topic prefix without + or #, not \"%1\".").arg(haPrefix));
    if (haDiscovery || setup.haRemove)
        setup.haPrefix = haPrefix;
    const PublisherSettings defaults;
    // The default goes through the same check as a given value. Comparing text instead of a number
    // also refuses forms such as "01".
    const QString qos = parser.isSet(QStringLiteral("qos")) ? parser.value(QStringLiteral("qos"))
                                                            : QString::number(defaults.qos);
    if (qos != u"0" && qos != u"1")
        return fail(MqttSetup::Outcome::BadUsage, QStringLiteral("--qos takes 0 or 1, not %1.").arg(qos));
    const QString topic = parser.isSet(QStringLiteral("topic")) ? parser.value(QStringLiteral("topic")) : defaults.topic;
    if (!IsTopicPrefix(topic))
        return fail(MqttSetup::Outcome::BadUsage,
                    QStringLiteral("--topic takes a topic prefix without + or #, not \"%1\".").arg(topic));
    const QString url = parser.value(QStringLiteral("mqtt"));
    const auto broker = ParseBrokerUrl(url);
    if (!broker)
        return fail(MqttSetup::Outcome::BadBroker,
                    QStringLiteral("the broker URL \"%1\" is not of the form mqtt://host:port or mqtts://host:port.")
                        .arg(url));
    const QString caFile = parser.value(QStringLiteral("ca-file"));
    // The URL has to be parsed first, since its scheme decides whether a CA file has any use.
    if (!caFile.isEmpty() && !broker->tls)
        return fail(MqttSetup::Outcome::BadUsage,
                    QStringLiteral("--ca-file is for a broker over TLS; give its URL as mqtts://host:port."));
    if (!caFile.isEmpty() && !QFileInfo(caFile).isReadable())
        return fail(MqttSetup::Outcome::BadBroker,
                    QStringLiteral("cannot read the CA file %1: check --ca-file.").arg(caFile));
    QString error;
    const auto credentials = CredentialsFrom(environment, &error);
    if (!credentials)
        return fail(MqttSetup::Outcome::BadBroker, error);

    setup.outcome = MqttSetup::Outcome::Ready;
    setup.settings.broker = *broker;
    setup.settings.topic = topic;
    setup.settings.qos = qos.toInt();
    setup.settings.clientId = parser.value(QStringLiteral("client-id"));
    setup.settings.credentials = *credentials;
    setup.settings.caFile = caFile;
    setup.settings.queueFile =
        QueueFileFor({logFile, parser.value(QStringLiteral("config")), port, topic}, environment);
    // Opening a file for writing does not create its folder, which may be absent on a first run;
    // mkpath leaves an existing one as it is.
    QDir().mkpath(QFileInfo(setup.settings.queueFile).absolutePath());
    return setup;
}
