// A poll's reading as text, both ways: any reading a poll can take is read
// back from its CSV row (as the chart reads a log) and from its JSON (as the
// queue for the broker is read after a restart) as it was, and any text that
// is taken for a reading names one that reads back the same once written.
//
// Input: a reading (its time, the UTC offset, station, status and lux from
// the first 15 bytes), then a text tried both as a CSV row and as JSON.
#include "check.h"

#include "luxctl/reading.h"
#include "luxctl/reading_json.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

constexpr std::size_t kReadingBytes = 15;
// The times a poll can stamp: from 1970 to the end of year 9999, at an
// offset of whole minutes within the ±14 hours the world's clocks use.
constexpr std::uint64_t kLastMs = 253402300799999;
constexpr int kMostOffsetMinutes = 14 * 60;

std::uint64_t Number(const std::uint8_t* data, int bytes)
{
    std::uint64_t value = 0;
    for (int k = 0; k < bytes; ++k)
        value = value << 8 | data[k];
    return value;
}

Reading ReadingFrom(const std::uint8_t* data)
{
    Reading reading;
    reading.time.msSinceEpoch = qint64(Number(data, 8) % (kLastMs + 1));
    reading.time.utcOffsetSeconds = 60 * (int(Number(data + 8, 2) % (2 * kMostOffsetMinutes + 1)) - kMostOffsetMinutes);
    reading.station = std::uint8_t(1 + data[10] % 247);
    reading.status = static_cast<Reading::Status>(data[11] % 3);
    if (reading.status == Reading::Status::Good)
        reading.lux = std::uint16_t(Number(data + 12, 2));
    return reading;
}

bool SameInCsv(const Reading& a, const Reading& b) // a CSV row holds no station
{
    return a.time == b.time && a.status == b.status && a.lux == b.lux;
}

bool Same(const Reading& a, const Reading& b)
{
    return SameInCsv(a, b) && a.station == b.station;
}

void CheckWellFormed(const Reading& reading, const char* promise)
{
    Check(reading.lux.has_value() == (reading.status == Reading::Status::Good), promise);
    Check(reading.station >= 1 && reading.station <= 247, promise);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kReadingBytes)
        return 0;
    const Reading reading = ReadingFrom(data);

    char row[kCsvRowSize];
    const std::size_t rowLength = PutCsvRow(reading, row);
    Check(rowLength <= kCsvRowSize, "a CSV row fits its buffer");
    const QString csv = QString::fromLatin1(row, qsizetype(rowLength));
    Check(csv == CsvRow(reading), "the row put in a buffer is the row as a string");
    const std::optional<Reading> fromCsv = ReadingFromCsvRow(csv);
    Check(fromCsv && SameInCsv(*fromCsv, reading), "a CSV row reads back as the reading it was made from");
    const std::optional<Reading> fromJson = ReadingFromJson(ReadingJson(reading));
    Check(fromJson && Same(*fromJson, reading), "a reading's JSON reads back as the reading");

    const QByteArray text(reinterpret_cast<const char*>(data + kReadingBytes), qsizetype(size - kReadingBytes));
    if (const std::optional<Reading> taken = ReadingFromCsvRow(QString::fromUtf8(text))) {
        CheckWellFormed(*taken, "a reading taken from a CSV row has a lux exactly when it is good");
        const std::optional<Reading> again = ReadingFromCsvRow(CsvRow(*taken));
        Check(again && SameInCsv(*again, *taken), "a reading taken from a CSV row writes the row it reads back as");
    }
    if (const std::optional<Reading> taken = ReadingFromJson(text)) {
        CheckWellFormed(*taken, "a reading taken from JSON has a lux exactly when it is good, and a station");
        const std::optional<Reading> again = ReadingFromJson(ReadingJson(*taken));
        Check(again && Same(*again, *taken), "a reading taken from JSON writes the JSON it reads back as");
    }
    return 0;
}
