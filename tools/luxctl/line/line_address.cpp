/*
 * Sorts a --port value into a serial port or one of the network kinds, without opening anything. A
 * number is range-checked first, a value without "://" goes to PortName as a serial port, and the
 * rest must match a scheme in the table. A new URL kind needs a row there, its form in kForms and
 * a case in OpenLine.
 */
#include "luxctl/line/line_address.h"

#include "luxctl/line/serial_line.h"

#include <QUrl>

#include <array>

namespace {

struct Scheme {
    const char* name;
    LineAddress::Kind kind;
    int defaultPort; // 0: the URL must give one
};

constexpr std::array kSchemes = {
    Scheme{"tcp", LineAddress::Kind::RtuOverTcp, 0},
    Scheme{"rfc2217", LineAddress::Kind::Rfc2217, 0},
    Scheme{"modbus-tcp", LineAddress::Kind::ModbusTcp, 502},
};

constexpr char kForms[] = "tcp://HOST:PORT, rfc2217://HOST:PORT or modbus-tcp://HOST[:PORT]";

} // namespace

QString PortNumberLookup()
{
    return QStringLiteral("a number n from 1 to %1 is COMn as the window names it: the link COMn beside luxctl, else "
                          "the link /dev/COMn, else /dev/ttyS(n-1)")
        .arg(kHighestPortNumber);
}

QString LineAddress::text() const
{
    if (!network())
        return device;
    // An IPv6 host has colons of its own, so brackets keep the port apart: "::1" with port 502
    // gives "[::1]:502".
    return host.contains(u':') ? QStringLiteral("[%1]:%2").arg(host).arg(port) : QStringLiteral("%1:%2").arg(host).arg(port);
}

std::optional<LineAddress> ParseLineAddress(const QString& value, QString* error)
{
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    // 0 and 256 are refused here, while text that is no integer, such as a device path, goes on to
    // the checks below.
    if (isNumber && (number < 1 || number > kHighestPortNumber)) {
        *error = QStringLiteral("--port %1 names no port; %2.").arg(value, PortNumberLookup());
        return std::nullopt;
    }
    if (!value.contains(QLatin1String("://")))
        return LineAddress{LineAddress::Kind::Serial, PortName(value), {}, 0};
    const QUrl url(value, QUrl::StrictMode);
    for (const Scheme& scheme : kSchemes) {
        if (url.scheme() != QLatin1String(scheme.name))
            continue;
        // With a default of 0, a tcp URL without a port fails the range check below; modbus-tcp
        // gets 502.
        const int port = url.port(scheme.defaultPort);
        // Even a lone trailing slash counts as a path and is refused.
        const bool onlyHostAndPort = url.path().isEmpty() && !url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty();
        if (!url.isValid() || url.host().isEmpty() || port < 1 || port > 65535 || !onlyHostAndPort) {
            *error = QStringLiteral("'%1' is not a line URL; give %2.").arg(value, QLatin1String(kForms));
            return std::nullopt;
        }
        return LineAddress{scheme.kind, {}, url.host(), quint16(port)};
    }
    *error = QStringLiteral("'%1' names no line kind luxctl knows; give %2, or a port number or device path.")
                 .arg(value, QLatin1String(kForms));
    return std::nullopt;
}
