// The MQTT part's entry, the one symbol luxctl looks up in it.
#include "luxctl/mqtt/mqtt_part.h"
#include "luxctl/mqtt/publisher.h"

extern "C" Q_DECL_EXPORT ReadingPublisher* luxctl_mqtt_publisher(const PublisherSettings& settings,
                                                                 std::function<void(const QString&)> notice,
                                                                 QString* error)
{
    std::unique_ptr<MqttPublisher> publisher = MqttPublisher::Create(settings, error);
    if (publisher)
        QObject::connect(publisher.get(), &MqttPublisher::noticed, std::move(notice));
    return publisher.release();
}

// The entry's type as luxctl calls it.
static_assert(std::is_same_v<decltype(&luxctl_mqtt_publisher), MqttPartEntry>);
