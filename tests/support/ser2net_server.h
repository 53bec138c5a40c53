#pragma once

#include "processes.h"

#include <QString>
#include <QTemporaryDir>

// Debian's ser2net in front of a serial device (a luxsim terminal), on a free
// loopback port with a configuration of the test's own, ended by its pid.
// ser2net opens the device only while a client is connected.
class Ser2netServer {
public:
    enum class Accepter { Raw, Rfc2217 };

    // `device`: the serial side to carry; a COMn link is followed to its
    // device. `settings` as ser2net takes them, such as "9600n81".
    Ser2netServer(const QString& device, Accepter accepter, const QString& settings = QStringLiteral("9600n81"));
    ~Ser2netServer();

    bool start(); // true once it accepts connections
    void stop();
    quint16 port() const { return port_; }
    // tcp://127.0.0.1:PORT or rfc2217://127.0.0.1:PORT, for --port.
    QString url() const;

private:
    QTemporaryDir directory_;
    QString device_;
    Accepter accepter_;
    QString settings_;
    quint16 port_ = 0;
    ChildProcess process_;
};
