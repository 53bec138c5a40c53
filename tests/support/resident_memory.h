#pragma once

// What the soaks judge memory by.
#include <QFile>
#include <QRegularExpression>
#include <QString>

// The resident memory of a process ("self": this one) in kB; -1 when it is gone.
inline long ResidentKb(const QString& process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression line(QStringLiteral("^VmRSS:\\s+(\\d+) kB$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLong() : -1;
}

#ifdef SOAK_UNDER_SANITIZERS
// AddressSanitizer keeps freed memory in quarantine, so resident memory grows
// by design; its leak checker is the judge there.
inline constexpr bool kJudgeGrowth = false;
#else
inline constexpr bool kJudgeGrowth = true;
#endif
