/*
 * Turns readings into text and CSV rows and parses such rows back, with one table of status names
 * serving both directions. ReadingTimeNow captures a moment with its UTC offset, PutReadingTime
 * lays the two out as characters, and PutCsvRow starts its row with that text; the QString
 * functions wrap these writers around a stack buffer. The writers add no terminating zero, so a
 * caller must go by the returned length.
 */
#include "luxctl/reading.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace {

constexpr std::array<std::pair<Reading::Status, const char*>, 3> kStatusNames{{
    {Reading::Status::Good, "good"},
    {Reading::Status::Bad, "bad"},
    {Reading::Status::Missed, "missed"},
}};

const char* StatusLatin1(Reading::Status status)
{
    for (const auto& [each, name] : kStatusNames)
        if (each == status)
            return name;
    return "";
}

} // namespace

QString StatusName(Reading::Status status) { return QString::fromLatin1(StatusLatin1(status)); }

std::optional<Reading::Status> StatusNamed(const QString& name)
{
    for (const auto& [status, each] : kStatusNames)
        if (name == QLatin1String(each))
            return status;
    return std::nullopt;
}

ReadingTime ReadingTimeNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    return {qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000, int(local.tm_gmtoff)};
}

std::size_t PutReadingTime(const ReadingTime& time, char* text)
{
    // The fields by hand from the time's own offset, as Qt's ISO text
    // prints them ("Z" for UTC): a poll writes this at every reading, where
    // Qt's local-time text takes several local-time conversions and printf
    // alone some thousands of instructions.
    const int offset = time.utcOffsetSeconds;
    // Shifted by the offset, the moment gives local fields from gmtime_r, which applies no zone of
    // its own.
    const qint64 ms = time.msSinceEpoch + qint64(offset) * 1000;
    // Rounds down rather than toward zero, which keeps the milliseconds written below within 0 to
    // 999: for ms = -1, seconds is -1 and 999 remain, where plain division would leave -1.
    const std::time_t seconds = std::time_t(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    char* end = text;
    const auto put = [&end](int value, int digits, char after) {
        for (int k = digits - 1; k >= 0; --k, value /= 10)
            end[k] = char('0' + value % 10);
        end += digits;
        if (after)
            *end++ = after;
    };
    put(fields.tm_year + 1900, 4, '-');
    put(fields.tm_mon + 1, 2, '-');
    put(fields.tm_mday, 2, 'T');
    put(fields.tm_hour, 2, ':');
    put(fields.tm_min, 2, ':');
    put(fields.tm_sec, 2, '.');
    put(int(ms - qint64(seconds) * 1000), 3, offset == 0 ? 'Z' : offset < 0 ? '-' : '+');
    if (offset != 0) {
        // The sign already went out behind the milliseconds, so only the size counts here: -19800
        // seconds give 330 minutes, written "05:30".
        const int minutes = std::abs(offset) / 60;
        put(minutes / 60, 2, ':');
        put(minutes % 60, 2, 0);
    }
    return std::size_t(end - text);
}

QString ReadingTimeText(const ReadingTime& time)
{
    char text[kReadingTimeSize];
    return QString::fromLatin1(text, qsizetype(PutReadingTime(time, text)));
}

std::size_t PutCsvRow(const Reading& reading, char* row)
{
    char* end = row + PutReadingTime(reading.time, row);
    *end++ = ',';
    if (reading.lux) {
        char digits[5];
        int n = 0;
        // The n == 0 test gives a lux of 0 its one digit. Digits come out last first, hence the
        // reversed copy below; 65535 fills all five places.
        for (unsigned value = *reading.lux; n == 0 || value > 0; value /= 10)
            digits[n++] = char('0' + value % 10);
        while (n > 0)
            *end++ = digits[--n];
    }
    *end++ = ',';
    for (const char* name = StatusLatin1(reading.status); *name;)
        *end++ = *name++;
    return std::size_t(end - row);
}

QString CsvRow(const Reading& reading)
{
    char row[kCsvRowSize];
    return QString::fromLatin1(row, qsizetype(PutCsvRow(reading, row)));
}

std::optional<Reading> ReadingFromCsvRow(QStringView row)
{
    const auto fields = row.split(u',');
    if (fields.size() != 3)
        return std::nullopt;
    // A row carries no station, so the result keeps the default of 1.
    Reading reading;
    const QDateTime time = QDateTime::fromString(fields[0].toString(), Qt::ISODateWithMs);
    const auto status = StatusNamed(fields[2].toString());
    // The header row is turned away here too, since "time" does not parse as a date.
    if (!time.isValid() || !status)
        return std::nullopt;
    reading.time = ReadingTime::from(time);
    reading.status = *status;
    // A bad or missed reading must have its lux field empty; a number there rejects the whole row.
    if (reading.status != Reading::Status::Good)
        return fields[1].isEmpty() ? std::optional(reading) : std::nullopt;
    bool isNumber = false;
    const uint lux = fields[1].toUInt(&isNumber);
    if (!isNumber || lux > 0xFFFF)
        return std::nullopt;
    reading.lux = static_cast<std::uint16_t>(lux);
    return reading;
}
