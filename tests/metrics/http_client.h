#pragma once

#include <QByteArray>
#include <QtGlobal>

// HTTP as the tests speak it to servers on 127.0.0.1.
struct HttpAnswer {
    QByteArray statusLine; // empty when the server closed without answering
    QByteArray body;
};

// One request on a connection of its own, its answer read up to its
// Content-Length or until the server closes the connection.
HttpAnswer HttpExchange(quint16 port, const QByteArray& request);

// "GET target" on a connection that the server may keep.
QByteArray GetRequest(const QByteArray& target);
