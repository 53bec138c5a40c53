#include "luxctl/mqtt/mqtt_options.h"

#include "luxctl/mqtt/poll_config.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QCommandLineOption kMqtt(QStringLiteral("mqtt"),
                               QStringLiteral("Publish every reading to the MQTT broker at URL (mqtt://host:port). "
                                              "The login, if any, comes from LUXCTL_MQTT_USER and "
                                              "LUXCTL_MQTT_PASSWORD or LUXCTL_MQTT_PASSWORD_FILE."),
                               QStringLiteral("URL"));
const QCommandLineOption kTopic(QStringLiteral("topic"),
                                QStringLiteral("The prefix of the topics published: PREFIX/<station>/reading, "
                                               "PREFIX/<station>/lux, PREFIX/status, PREFIX/dropped."),
                                QStringLiteral("PREFIX"), QStringLiteral("luxtool"));
const QCommandLineOption kQos(QStringLiteral("qos"),
                              QStringLiteral("1: every reading is kept until the broker acknowledged it (default); "
                                             "0: at most once."),
                              QStringLiteral("0|1"), QStringLiteral("1"));
const QCommandLineOption kClientId(QStringLiteral("client-id"),
                                   QStringLiteral("The client id at the broker (default: one made up)."),
                                   QStringLiteral("ID"));

} // namespace

void AddMqttOptions(QCommandLineParser& parser)
{
    parser.addOptions({kMqtt, kTopic, kQos, kClientId});
}

MqttSetup MqttSetupFrom(const QCommandLineParser& parser, const QString& logFile,
                        const QProcessEnvironment& environment)
{
    MqttSetup setup;
    if (!parser.isSet(kMqtt))
        return setup;
    const auto fail = [&setup](MqttSetup::Outcome outcome, const QString& error) {
        setup.outcome = outcome;
        setup.error = error;
        return setup;
    };
    const QString qos = parser.value(kQos);
    if (qos != u"0" && qos != u"1")
        return fail(MqttSetup::Outcome::BadUsage, QStringLiteral("--qos takes 0 or 1, not %1.").arg(qos));
    const QString topic = parser.value(kTopic);
    if (topic.isEmpty() || topic.contains(u'+') || topic.contains(u'#'))
        return fail(MqttSetup::Outcome::BadUsage,
                    QStringLiteral("--topic takes a topic prefix without + or #, not \"%1\".").arg(topic));
    const auto broker = ParseBrokerUrl(parser.value(kMqtt));
    if (!broker)
        return fail(MqttSetup::Outcome::BadBroker,
                    QStringLiteral("The broker URL \"%1\" is not of the form mqtt://host:port.").arg(parser.value(kMqtt)));
    QString error;
    const auto credentials = CredentialsFrom(environment, &error);
    if (!credentials)
        return fail(MqttSetup::Outcome::BadBroker, error);

    setup.outcome = MqttSetup::Outcome::Ready;
    setup.settings.broker = *broker;
    setup.settings.topic = topic;
    setup.settings.qos = qos.toInt();
    setup.settings.clientId = parser.value(kClientId);
    setup.settings.credentials = *credentials;
    setup.settings.queueFile = QueueFileFor(logFile, setup.settings.clientId, environment);
    QDir().mkpath(QFileInfo(setup.settings.queueFile).absolutePath());
    return setup;
}
