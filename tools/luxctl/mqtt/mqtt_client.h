#pragma once

#include "luxctl/mqtt/publisher_settings.h"

struct mosquitto;

// A libmosquitto client for the broker of `settings`, not connected yet: MQTT
// 3.1.1, the broker's certificate checked over TLS, the login given, and
// `owner` handed to its callbacks. The library is set up on first use.
mosquitto* NewMqttClient(const PublisherSettings& settings, void* owner);
