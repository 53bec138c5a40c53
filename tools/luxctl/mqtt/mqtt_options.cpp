#include "luxctl/mqtt/mqtt_options.h"

#include "luxctl/mqtt/poll_config.h"

#include <QDir>
#include <QFileInfo>

MqttSetup MqttSetupFrom(const QCommandLineParser& parser, const QString& logFile, const QString& port,
                        const QProcessEnvironment& environment)
{
    MqttSetup setup;
    if (!parser.isSet(QStringLiteral("mqtt")))
        return setup;
    const auto fail = [&setup](MqttSetup::Outcome outcome, const QString& error) {
        setup.outcome = outcome;
        setup.error = error;
        return setup;
    };
    const PublisherSettings defaults;
    const QString qos = parser.isSet(QStringLiteral("qos")) ? parser.value(QStringLiteral("qos"))
                                                            : QString::number(defaults.qos);
    if (qos != u"0" && qos != u"1")
        return fail(MqttSetup::Outcome::BadUsage, QStringLiteral("--qos takes 0 or 1, not %1.").arg(qos));
    const QString topic = parser.isSet(QStringLiteral("topic")) ? parser.value(QStringLiteral("topic")) : defaults.topic;
    if (topic.isEmpty() || topic.contains(u'+') || topic.contains(u'#'))
        return fail(MqttSetup::Outcome::BadUsage,
                    QStringLiteral("--topic takes a topic prefix without + or #, not \"%1\".").arg(topic));
    const QString url = parser.value(QStringLiteral("mqtt"));
    const auto broker = ParseBrokerUrl(url);
    if (!broker)
        return fail(MqttSetup::Outcome::BadBroker,
                    QStringLiteral("the broker URL \"%1\" is not of the form mqtt://host:port or mqtts://host:port.")
                        .arg(url));
    const QString caFile = parser.value(QStringLiteral("ca-file"));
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
    QDir().mkpath(QFileInfo(setup.settings.queueFile).absolutePath());
    return setup;
}
