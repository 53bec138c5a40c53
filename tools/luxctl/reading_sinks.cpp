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

class FormattedSink : public ReadingSink {
public:
    FormattedSink(Format format, std::FILE* file) : format_(format), file_(file)
    {
        if (format_ == Format::Csv)
            WriteLine(file_, QString::fromLatin1(kCsvHeader));
    }

    void take(const Reading& reading) override
    {
        switch (format_) {
        case Format::Text: WriteLine(file_, TextLine(reading)); break;
        case Format::Csv: WriteLine(file_, CsvRow(reading)); break;
        case Format::Json: WriteLine(file_, QString::fromUtf8(ReadingJson(reading))); break;
        }
    }

private:
    Format format_;
    std::FILE* file_;
};

} // namespace

std::unique_ptr<ReadingSink> FormattedReadings(Format format, std::FILE* file)
{
    return std::make_unique<FormattedSink>(format, file);
}
