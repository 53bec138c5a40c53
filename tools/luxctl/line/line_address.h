#pragma once

#include <QString>

#include <optional>

// Where a --port value leads: a serial port (a number n as the window names
// it, or a device path), or a sensor on the network by URL:
//   tcp://HOST:PORT              RTU frames as they are over a TCP stream
//   rfc2217://HOST:PORT          the same with Telnet's COM-PORT-OPTION
//   modbus-tcp://HOST[:PORT]     Modbus TCP (default port 502)
struct LineAddress {
    enum class Kind { Serial, RtuOverTcp, Rfc2217, ModbusTcp };
    Kind kind = Kind::Serial;
    QString device; // Serial: the device path or COMn link
    QString host;   // the network kinds
    quint16 port = 0;

    bool network() const { return kind != Kind::Serial; }
    // "host:port" for the network kinds, the device for a serial port.
    QString text() const;
};

// The ports a number may name, COM1 to COM255, and how a number finds its
// device, for the help and the errors that send a user to --port.
inline constexpr int kHighestPortNumber = 255;
QString PortNumberLookup();

// nullopt with *error (one sentence) for a URL that is not one of the kinds,
// or a port number outside 1 to kHighestPortNumber.
std::optional<LineAddress> ParseLineAddress(const QString& value, QString* error);
