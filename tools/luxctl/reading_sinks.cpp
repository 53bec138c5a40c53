/*
 * Formats readings as text, CSV or JSON lines, recognises such lines, and provides a sink that
 * writes them to a stdio file. ReadingLine and IsReadingLine choose by format and mirror each
 * other, so a change to one layout needs its counterpart changed too. The sink does not close its
 * file, which must stay open as long as readings are taken.
 */
#include "luxctl/reading_sinks.h"

#include "luxctl/reading_json.h"

namespace {

QString TextLine(const Reading& reading)
{
    const QString time = ReadingTimeText(reading.time);
    if (reading.lux)
        return QStringLiteral("%1 %2 lux").arg(time).arg(*reading.lux);
    return time + u' ' + StatusName(reading.status);
}

bool IsTextLine(const QString& line)
{
    const QStringList words = line.split(u' ');
    if (words.size() < 2 || !QDateTime::fromString(words[0], Qt::ISODateWithMs).isValid())
        return false;
    // Two words are a time and a status, the form TextLine uses when there is no lux.
    if (words.size() == 2)
        return StatusNamed(words[1]).has_value();
    if (words.size() != 3)
        return false;
    bool isNumber = false;
    // Only the success flag matters; toUShort also fails above 65535, the largest lux a reading
    // holds.
    words[1].toUShort(&isNumber);
    return isNumber && words[2] == u"lux";
}

class FormattedSink : public ReadingSink {
public:
    FormattedSink(Format format, std::FILE* file) : format_(format), file_(file)
    {
        if (format_ == Format::Csv)
            WriteLine(file_, QString::fromLatin1(kCsvHeader));
    }

    void take(const Reading& reading) override
    {
        if (format_ != Format::Csv)
            return WriteLine(file_, ReadingLine(format_, reading));
        // One byte more than a row needs, for the line end, so that row and newline go out in a
        // single write.
        char row[kCsvRowSize + 1];
        std::size_t length = PutCsvRow(reading, row);
        row[length++] = '\n';
        std::fwrite(row, 1, length, file_);
        std::fflush(file_);
    }

private:
    Format format_;
    std::FILE* file_;
};

} // namespace

QString ReadingLine(Format format, const Reading& reading)
{
    switch (format) {
    case Format::Text: return TextLine(reading);
    case Format::Csv: return CsvRow(reading);
    case Format::Json: return QString::fromUtf8(ReadingJson(reading));
    }
    return {};
}

bool IsReadingLine(Format format, const QString& line)
{
    switch (format) {
    case Format::Text: return IsTextLine(line);
    case Format::Csv: return ReadingFromCsvRow(line).has_value();
    case Format::Json: return ReadingFromJson(line.toUtf8()).has_value();
    }
    return false;
}

std::unique_ptr<ReadingSink> FormattedReadings(Format format, std::FILE* file)
{
    return std::make_unique<FormattedSink>(format, file);
}
