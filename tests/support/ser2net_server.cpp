/*
 * Writes a one-connection YAML configuration into a temporary directory, runs ser2net on it and
 * reports success once the port accepts connections. Port and device path are fixed at
 * construction, so url() gives the same address before and after start().
 */
#include "ser2net_server.h"

#include "loopback.h"

#include <QFile>
#include <QFileInfo>

// canonicalFilePath() follows symlinks and yields an empty string for a path that does not exist,
// so the device must be there before this object is made.
Ser2netServer::Ser2netServer(const QString& device, Accepter accepter, const QString& settings)
    : device_(QFileInfo(device).canonicalFilePath()), accepter_(accepter), settings_(settings),
      port_(FreeLoopbackPort())
{
}

Ser2netServer::~Ser2netServer() { stop(); }

QString Ser2netServer::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(accepter_ == Accepter::Raw ? "tcp" : "rfc2217").arg(port_);
}

bool Ser2netServer::start()
{
    const QString accepter = accepter_ == Accepter::Raw ? QStringLiteral("tcp,127.0.0.1,%1").arg(port_)
                                                        : QStringLiteral("telnet(rfc2217),tcp,127.0.0.1,%1").arg(port_);
    const QString yaml = QStringLiteral("connection: &line\n"
                                        "    accepter: %1\n"
                                        "    connector: serialdev,%2,%3,local\n")
                             .arg(accepter, device_, settings_);
    const QString config = directory_.filePath(QStringLiteral("ser2net.yaml"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(yaml.toUtf8()) < 0)
        return false;
    // Closing flushes the buffered text, so ser2net finds the whole configuration when it starts.
    file.close();
    // -n: in the foreground; -u: no UUCP lock, so that it does not fight the
    // lock of the program on the serial side.
    process_.start(QStringLiteral("ser2net"),
                   {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"), config, QStringLiteral("-P"),
                    directory_.filePath(QStringLiteral("ser2net.pid"))});
    QProcess& ser2net = process_.process();
    if (!ser2net.waitForStarted())
        return false;
    // An exit of ser2net ends the wait early instead of using up the 10 s, and the state check
    // after it then makes the result false.
    return WaitUntil([&] { return AcceptsOnLoopback(port_) || ser2net.state() == QProcess::NotRunning; }, 10000)
           && ser2net.state() == QProcess::Running;
}

void Ser2netServer::stop() { process_.stop(); }
