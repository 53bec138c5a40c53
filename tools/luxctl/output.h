#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

enum class Format { Text, Csv, Json };
std::optional<Format> FormatNamed(const QString& name);

// Writes one line and flushes it at once, so that a run cut short keeps
// every line written.
void WriteLine(std::FILE* file, const QString& line);

// The results of a command on stdout, one record a line: in text the line
// given for people, in CSV the fields named by `columns` (a header before the
// first record), in JSON one object a line.
class RecordOutput {
public:
    RecordOutput(Format format, QStringList columns);
    void write(const QJsonObject& fields, const QString& text);

private:
    Format format_;
    QStringList columns_;
    bool headerWritten_ = false;
};
