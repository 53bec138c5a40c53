#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// What QCommandLineParser found wrong, worded as luxctl and luxctl-chart word
// their errors: in lower case, without a full stop, and an unknown option
// named as it was typed ("unknown option '--bogus'", where Qt drops the dashes).
inline QString ParserComplaint(const QCommandLineParser& parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        QStringList typed;
        for (const QString& name : unknown)
            typed << QStringLiteral("'%1%2'").arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
        return QStringLiteral("unknown option%1 %2").arg(unknown.size() == 1 ? "" : "s", typed.join(QStringLiteral(", ")));
    }
    QString text = parser.errorText();
    if (text.endsWith(u'.'))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}
