#include "luxctl/mqtt/mqtt_client.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <mutex>

mosquitto* NewMqttClient(const PublisherSettings& settings, void* owner)
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
    // The library takes a null pointer, not an empty text, for "none".
    const auto orNull = [](const QByteArray& text) { return text.isEmpty() ? nullptr : text.constData(); };
    const QByteArray clientId = settings.clientId.toUtf8();
    mosquitto* mosq = mosquitto_new(orNull(clientId), true, owner);
    mosquitto_threaded_set(mosq, true);
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (settings.broker.tls) {
        // The broker's certificate is checked against the CA and the URL's host.
        const QByteArray caFile = settings.caFile.toLocal8Bit();
        if (caFile.isEmpty())
            mosquitto_int_option(mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        else
            mosquitto_tls_set(mosq, caFile.constData(), nullptr, nullptr, nullptr, nullptr);
    }
    const QByteArray user = settings.credentials.user.toUtf8();
    const QByteArray password = settings.credentials.password.toUtf8();
    if (!user.isEmpty())
        mosquitto_username_pw_set(mosq, user.constData(), orNull(password));
    return mosq;
}
