/*
 * Maps a format name to a Format and prints records in that format, one WriteLine call per record
 * plus the CSV header.
 */
#include "luxctl/output.h"

#include <QJsonDocument>

#include <utility>

std::optional<Format> FormatNamed(const QString& name)
{
    if (name == QLatin1String("text"))
        return Format::Text;
    if (name == QLatin1String("csv"))
        return Format::Csv;
    if (name == QLatin1String("json"))
        return Format::Json;
    // The match is exact: "JSON" ends up here too.
    return std::nullopt;
}

void WriteLine(std::FILE* file, const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
    std::fflush(file);
}

RecordOutput::RecordOutput(Format format, QStringList columns) : format_(format), columns_(std::move(columns)) {}

void RecordOutput::write(const QJsonObject& fields, const QString& text)
{
    switch (format_) {
    case Format::Text:
        WriteLine(stdout, text);
        break;
    case Format::Csv: {
        // exchange() gives back the old value, so only the first record finds false and prints the
        // header.
        if (!std::exchange(headerWritten_, true))
            WriteLine(stdout, columns_.join(u','));
        QStringList values;
        // Goes through QVariant because QJsonValue's own toString() is empty for a number; a
        // missing field leaves an empty cell, keeping the columns aligned.
        for (const QString& column : columns_)
            values << fields.value(column).toVariant().toString();
        WriteLine(stdout, values.join(u','));
        break;
    }
    case Format::Json:
        WriteLine(stdout, QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
        break;
    }
}
