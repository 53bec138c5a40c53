/*
 * Reads a log line by line, passes each complete row to a callback and counts the bytes accepted.
 * A wrong header or the first unreadable row ends the pass with an error. Earlier rows have
 * reached the callback by then, so a caller must check the error before using what it gathered.
 */
#include "luxctl/chart/log_reader.h"

#include <QFile>

namespace {

// A line's text without its line end; a log edited elsewhere may end lines in CR LF.
QString LineText(const QByteArray& line)
{
    QByteArrayView text(line);
    if (text.endsWith('\n'))
        text.chop(1);
    // Tested after the newline is gone, as the CR stands before it.
    if (text.endsWith('\r'))
        text.chop(1);
    return QString::fromUtf8(text);
}

} // namespace

LogPass ReadLog(const QString& path, qint64 limit,
                const std::function<void(const Reading&)>& onReading)
{
    LogPass pass;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        pass.error = QStringLiteral("cannot read %1: %2; check the log's name.").arg(path, file.errorString());
        return pass;
    }
    const QByteArray header = file.readLine();
    if (LineText(header) != QLatin1String(kCsvHeader)) {
        pass.error = QStringLiteral("%1 is not a log of luxctl poll: its first line is not \"%2\"; give a log that "
                                    "luxctl poll wrote in CSV.")
                         .arg(path, QLatin1String(kCsvHeader));
        return pass;
    }
    // Raw bytes with their line ends, so that this count can be the limit of a later pass.
    pass.end = header.size();
    for (int lineNumber = 2; limit < 0 || pass.end < limit; ++lineNumber) {
        const QByteArray line = file.readLine();
        // At the end of the file readLine() returns an empty array, which fails this test too.
        if (!line.endsWith('\n'))
            break; // the end, or a row still being written
        const auto reading = ReadingFromCsvRow(LineText(line));
        if (!reading) {
            pass.error = QStringLiteral("%1 is not a log of luxctl poll: line %2 is not a reading; give a log that "
                                            "luxctl poll wrote in CSV.")
                             .arg(path)
                             .arg(lineNumber);
            return pass;
        }
        pass.end += line.size();
        onReading(*reading);
    }
    return pass;
}
