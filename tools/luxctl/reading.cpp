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
