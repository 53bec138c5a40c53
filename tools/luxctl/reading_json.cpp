/*
 * Writes a reading as compact JSON and parses it back, rejecting an object whose fields are
 * missing, out of range or at odds with each other. Time and status go through the same text
 * functions as the CSV row, but here the station survives the round trip.
 */
#include "luxctl/reading_json.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray ReadingJson(const Reading& reading)
{
    QJsonObject object{
        {"time", ReadingTimeText(reading.time)},
        {"station", reading.station},
        {"status", StatusName(reading.status)},
    };
    if (reading.lux)
        object.insert(QStringLiteral("lux"), *reading.lux);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Reading> ReadingFromJson(const QByteArray& json)
{
    // Malformed JSON gives an empty object, whose missing status then fails the check below.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    const auto status = StatusNamed(object.value("status").toString());
    const QDateTime time = QDateTime::fromString(object.value("time").toString(), Qt::ISODateWithMs);
    // The default of -1 stands in for a missing, non-numeric or fractional station, and the range
    // check refuses it.
    const int station = object.value("station").toInt(-1);
    const QJsonValue lux = object.value("lux");
    if (!status || !time.isValid() || station < 1 || station > 247)
        return std::nullopt;
    Reading reading{ReadingTime::from(time), static_cast<std::uint8_t>(station), *status, std::nullopt};
    // A lux exactly when the reading is good, as in the CSV row.
    if (*status != Reading::Status::Good)
        return lux.isUndefined() ? std::optional(reading) : std::nullopt;
    const int value = lux.toInt(-1);
    if (!lux.isDouble() || value < 0 || value > 0xFFFF)
        return std::nullopt;
    reading.lux = static_cast<std::uint16_t>(value);
    return reading;
}
