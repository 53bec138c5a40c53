#include "serial/mscomm.h"

#include "serial/line_opening.h"
#include "serial/port_naming.h"

#include <QCoreApplication>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

MSComm::MSComm(QObject* parent) : QObject(parent)
{
    // A child, so that tests can watch the port's own signals.
    port_.setObjectName(QStringLiteral("MSCommPort"));
    port_.setParent(this);
    connect(&port_, &QSerialPort::readyRead, this, &MSComm::onReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &MSComm::onErrorOccurred);
}

MSComm::~MSComm() = default;

void MSComm::setPortDirectory(const QString& directory) { portDirectory_ = directory; }

QString MSComm::portLocation(int n) const
{
    return PortLocation(n, portDirectory_.isEmpty() ? QCoreApplication::applicationDirPath() : portDirectory_);
}

bool MSComm::setCommPort(int n)
{
    if (n < 1 || n > 255 || PortOpen())
        return false;
    commPort_ = n;
    return true;
}

QString MSComm::Settings() const { return QStringLiteral("%1,N,8,1").arg(baudRate_); }

bool MSComm::setSettings(const QString& settings)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9}),N,8,1$"));
    const QRegularExpressionMatch match = form.match(settings);
    if (!match.hasMatch())
        return false;
    const int rate = match.captured(1).toInt();
    if (rate <= 0)
        return false;
    if (PortOpen() && !port_.setBaudRate(rate))
        return false;
    baudRate_ = rate;
    return true;
}

bool MSComm::PortOpen() const { return port_.isOpen(); }

bool MSComm::setPortOpen(bool open)
{
    if (!open) {
        if (PortOpen())
            port_.close();
        return true;
    }
    if (PortOpen())
        return true;
    inBuffer_.clear();
    return OpenLine(port_, portLocation(commPort_), baudRate_);
}

void MSComm::setInBufferCount(int count)
{
    if (count != 0)
        return;
    inBuffer_.clear();
    if (PortOpen())
        port_.clear(QSerialPort::Input); // also what Qt and the driver hold already
}

int MSComm::OutBufferCount() const { return PortOpen() ? int(port_.bytesToWrite()) : 0; }

void MSComm::setOutBufferCount(int count)
{
    if (count == 0 && PortOpen())
        port_.clear(QSerialPort::Output);
}

bool MSComm::setOutput(std::span<const std::uint8_t> bytes)
{
    if (!PortOpen())
        return false;
    std::span<const std::uint8_t> rest = bytes;
#ifdef Q_OS_UNIX
    // Qt would hand the bytes to the driver only at the next turn of the event
    // loop, after the window has repainted what the request changed; the
    // request leaves sooner written here. The port is non-blocking: what the
    // driver does not take now, or a failure, is left to Qt as before. (Not
    // QSerialPort::flush(): it reports a full driver buffer as a resource
    // error, the error of a vanished device.)
    if (port_.bytesToWrite() == 0) {
        const ssize_t written = ::write(port_.handle(), rest.data(), rest.size());
        if (written > 0)
            rest = rest.subspan(std::size_t(written));
    }
#endif
    const auto size = qint64(rest.size());
    return rest.empty() || port_.write(reinterpret_cast<const char*>(rest.data()), size) == size;
}

QByteArray MSComm::Input()
{
    QByteArray taken;
    taken.swap(inBuffer_);
    return taken;
}

void MSComm::onReadyRead()
{
    const QByteArray arrived = port_.readAll();
    const qsizetype room = kInBufferSize - inBuffer_.size();
    inBuffer_.append(arrived.left(room));
    if (arrived.size() > room)
        raise(comEventRxOver);
    // Raised here, while the bytes wait: an event posted for later could find
    // them already taken by a request in between.
    if (rThreshold_ > 0 && inBuffer_.size() >= rThreshold_)
        raise(comEvReceive);
}

void MSComm::onErrorOccurred(QSerialPort::SerialPortError error)
{
    // A vanished device (USB adapter pulled, pseudo-terminal closed) keeps
    // reporting errors while the port stays open; close it, so requests find
    // the port closed and report it.
    if ((error == QSerialPort::ReadError || error == QSerialPort::ResourceError) && PortOpen())
        port_.close();
}

void MSComm::raise(int event)
{
    commEvent_ = event;
    emit OnComm();
}
