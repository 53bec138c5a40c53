#pragma once

#include "luxctl/reading.h"

#include <QByteArray>

#include <optional>

// A reading as one JSON object on one line, as `poll --format json` prints it
// and the broker carries it:
// {"lux":523,"station":1,"status":"good","time":"2026-12-31T10:54:29.123+01:00"}
// with "lux" only when the reading is good.
QByteArray ReadingJson(const Reading& reading);

// The reading back from its JSON; nullopt for anything else.
std::optional<Reading> ReadingFromJson(const QByteArray& json);
