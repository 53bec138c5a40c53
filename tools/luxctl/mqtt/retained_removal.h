#pragma once

#include "luxctl/mqtt/publisher_settings.h"

#include <QByteArray>
#include <QString>

// Takes a retained message back: an empty retained message on `topic`, sent
// at QoS 1 and acknowledged by the broker. False with *error a sentence when
// the broker cannot be reached or does not acknowledge it in time.
bool RemoveRetained(const PublisherSettings& settings, const QByteArray& topic, QString* error);
