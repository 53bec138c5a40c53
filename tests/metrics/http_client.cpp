/*
 * Sends one raw request over a blocking loopback socket and splits the answer at its first blank
 * line into status line and body.
 */
#include "http_client.h"

#include <QRegularExpression>
#include <QTcpSocket>

HttpAnswer HttpExchange(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return {};
    socket.write(request);
    static const QRegularExpression kLength(QStringLiteral("\r\nContent-Length: (\\d+)\r\n"),
                                            QRegularExpression::CaseInsensitiveOption);
    QByteArray answer;
    const auto whole = [&answer] {
        const qsizetype headEnd = answer.indexOf("\r\n\r\n");
        // The + 2 keeps the line end of the last header, which the pattern needs when
        // Content-Length comes last. Without a blank line yet, headEnd is -1 and nothing matches.
        const QRegularExpressionMatch length = kLength.match(QString::fromLatin1(answer.left(headEnd + 2)));
        return headEnd >= 0 && length.hasMatch() && answer.size() >= headEnd + 4 + length.captured(1).toInt();
    };
    while (!whole() && socket.waitForReadyRead(5000))
        answer += socket.readAll();
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return {};
    return {answer.left(answer.indexOf("\r\n")), answer.mid(headEnd + 4)};
}

QByteArray GetRequest(const QByteArray& target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}
