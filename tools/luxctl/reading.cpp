#include "luxctl/reading.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<Reading::Status, const char*>, 3> kStatusNames{{
    {Reading::Status::Good, "good"},
    {Reading::Status::Bad, "bad"},
    {Reading::Status::Missed, "missed"},
}};

} // namespace

QString StatusName(Reading::Status status)
{
    for (const auto& [each, name] : kStatusNames)
        if (each == status)
            return QString::fromLatin1(name);
    return {};
}

std::optional<Reading::Status> StatusNamed(const QString& name)
{
    for (const auto& [status, each] : kStatusNames)
        if (name == QLatin1String(each))
            return status;
    return std::nullopt;
}

QString ReadingTimeText(const QDateTime& time)
{
    // A local time prints no offset; the same instant at its fixed offset does.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString CsvRow(const Reading& reading)
{
    const QString lux = reading.lux ? QString::number(*reading.lux) : QString();
    return ReadingTimeText(reading.time) + u',' + lux + u',' + StatusName(reading.status);
}

std::optional<Reading> ReadingFromCsvRow(QStringView row)
{
    const auto fields = row.split(u',');
    if (fields.size() != 3)
        return std::nullopt;
    Reading reading;
    reading.time = QDateTime::fromString(fields[0].toString(), Qt::ISODateWithMs);
    const auto status = StatusNamed(fields[2].toString());
    if (!reading.time.isValid() || !status)
        return std::nullopt;
    reading.status = *status;
    if (reading.status != Reading::Status::Good)
        return fields[1].isEmpty() ? std::optional(reading) : std::nullopt;
    bool isNumber = false;
    const uint lux = fields[1].toUInt(&isNumber);
    if (!isNumber || lux > 0xFFFF)
        return std::nullopt;
    reading.lux = static_cast<std::uint16_t>(lux);
    return reading;
}
