// The MQTT part's entries, the symbols luxctl looks up in it.
#include "luxctl/mqtt/mqtt_part.h"
#include "luxctl/mqtt/publisher.h"
#include "luxctl/mqtt/retained_removal.h"

// The C linkage keeps the name plain, so that it can be looked up as text. The caller owns the
// publisher returned; when Create gives none, nullptr is passed on.
extern "C" Q_DECL_EXPORT ReadingPublisher* luxctl_mqtt_publisher(const PublisherSettings& settings,
                                                                 std::function<void(const QString&)> notice,
                                                                 QString* error)
{
    std::unique_ptr<MqttPublisher> publisher = MqttPublisher::Create(settings, error);
    // The connection names no receiver object, so notice runs on whichever thread emits the signal
    // and stays connected until the publisher is destroyed.
    if (publisher)
        QObject::connect(publisher.get(), &MqttPublisher::noticed, std::move(notice));
    return publisher.release();
}

extern "C" Q_DECL_EXPORT bool luxctl_mqtt_remove_retained(const PublisherSettings& settings, const QByteArray& topic,
                                                          QString* error)
{
    return RemoveRetained(settings, topic, error);
}

// The entries' types as luxctl calls them.
static_assert(std::is_same_v<decltype(&luxctl_mqtt_publisher), MqttPartEntry>);
static_assert(std::is_same_v<decltype(&luxctl_mqtt_remove_retained), MqttPartRemovalEntry>);
