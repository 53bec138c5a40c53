// The chart's reading of a poll's CSV log, on any file: what it takes are
// whole rows that are readings, it stops at the first line that is not one,
// and a second pass up to where the first ended reads the same readings, as
// the chart reads a log that is still growing.
//
// Input: the file's bytes.
#include "check.h"
#include "input_file.h"

#include "luxctl/chart/log_reader.h"

#include <QList>

#include <cstddef>
#include <cstdint>

namespace {

struct Pass {
    LogPass pass;
    QList<Reading> readings;
};

Pass ReadWhole(const QString& path, qint64 limit)
{
    Pass result;
    result.pass = ReadLog(path, limit, [&result](const Reading& reading) { result.readings << reading; });
    return result;
}

bool Same(const QList<Reading>& a, const QList<Reading>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype k = 0; k < a.size(); ++k)
        if (a[k].time != b[k].time || a[k].status != b[k].status || a[k].lux != b[k].lux)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = WriteInputFile(QStringLiteral("log.csv"), data, size);
    const Pass first = ReadWhole(path, -1);
    Check(first.pass.end >= 0 && first.pass.end <= bytes.size(), "a pass ends within the file");
    Check(first.pass.end == 0 || bytes[first.pass.end - 1] == '\n' || first.pass.end == bytes.size(),
          "a pass ends after a whole line, or at the end of a header with nothing behind it");
    for (const Reading& reading : first.readings)
        Check(reading.lux.has_value() == (reading.status == Reading::Status::Good),
              "a reading taken has a lux exactly when it is good");
    if (first.pass.error.isEmpty())
        Check(bytes.indexOf('\n', first.pass.end) < 0, "without an error only a line still being written is left");

    const Pass second = ReadWhole(path, first.pass.end);
    Check(second.pass.end == first.pass.end && Same(second.readings, first.readings),
          "a second pass up to where the first ended reads the same");
    return 0;
}
