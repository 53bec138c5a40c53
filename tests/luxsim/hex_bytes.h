#pragma once

#include "luxsim/reply_bytes.h"

#include <QByteArray>
#include <QString>

// "01 03 02" as bytes, so that test tables read like the line.
inline luxsim::Bytes Hex(const QString& text)
{
    const QByteArray raw = QByteArray::fromHex(text.toLatin1());
    return luxsim::Bytes(raw.begin(), raw.end());
}

inline QString HexOf(const luxsim::Bytes& bytes)
{
    return QString::fromStdString(luxsim::HexText(bytes));
}
