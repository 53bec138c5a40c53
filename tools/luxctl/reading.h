#pragma once

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

// When a reading's query left: the moment, and the UTC offset in force here
// then. Plain numbers rather than a QDateTime, which a poll would make and
// free at every reading (and allocate for any offset but UTC's).
struct ReadingTime {
    qint64 msSinceEpoch = 0;
    int utcOffsetSeconds = 0;

    static ReadingTime from(const QDateTime& time) { return {time.toMSecsSinceEpoch(), time.offsetFromUtc()}; }
    QDateTime dateTime() const
    {
        return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::OffsetFromUTC, utcOffsetSeconds);
    }
    friend auto operator<=>(const ReadingTime&, const ReadingTime&) = default;
};

// One reading of a poll: when its query left and what came of it. The poll
// writes it (text, CSV, JSON, a broker); the chart reads the CSV back.
struct Reading {
    enum class Status { Good, Bad, Missed };

    ReadingTime time;
    std::uint8_t station = 1;
    Status status = Status::Missed;
    std::optional<std::uint16_t> lux; // only with Status::Good
};

// "good", "bad", "missed".
QString StatusName(Reading::Status status);
std::optional<Reading::Status> StatusNamed(const QString& name);

// ISO 8601 local time to the millisecond with its UTC offset, so that a log
// spanning a change of daylight saving time stays in order:
// "2026-12-31T10:54:29.123+01:00" ("...Z" where local time is UTC).
QString ReadingTimeText(const ReadingTime& time);
// The same text into `text`, which holds kReadingTimeSize characters; its length.
inline constexpr std::size_t kReadingTimeSize = 32;
std::size_t PutReadingTime(const ReadingTime& time, char* text);

// Now, as a reading's time: at the UTC offset in force here, from one look
// at the clock and one local-time conversion.
ReadingTime ReadingTimeNow();

// The CSV log: this header, then one row per reading, "time,lux,status"
// with lux empty unless the reading is good.
inline constexpr char kCsvHeader[] = "time,lux,status";
QString CsvRow(const Reading& reading);
// The same row into `row`, which holds kCsvRowSize characters; its length.
// A poll writes one at every reading, without a string to make and free.
inline constexpr std::size_t kCsvRowSize = kReadingTimeSize + 16;
std::size_t PutCsvRow(const Reading& reading, char* row);
// The reading of one such row, or nothing when the row is not one.
std::optional<Reading> ReadingFromCsvRow(QStringView row);
