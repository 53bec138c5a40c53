#pragma once

#include <QSerialPort>
#include <QString>

#include <chrono>
#include <ctime>
#include <cstdint>
#include <span>
#include <vector>

// The serial line as luxctl drives it: opened and locked by its device, one
// request at a time, each reply framed by the silence that ends it. Reads and
// waits go straight to the device, to the microsecond, with no event loop.
// Throws Failure (kPortFailure) when the port cannot be opened or vanishes.
class Line {
public:
    using Clock = std::chrono::steady_clock;

    struct Reply {
        std::vector<std::uint8_t> bytes;
        bool whole = false;       // false: not whole by the deadline
        bool interrupted = false; // a stop signal came while waiting
    };

    // `name` is a device path or a COMn link.
    Line(const QString& name, int baud, bool verbose);

    int baud() const { return port_.baudRate(); }
    void setBaud(int baud);

    // Drops what waits on the line, sends the request and waits until its
    // reply is whole (see modbus::MayBeWholeReply) or the deadline passes.
    Reply exchange(std::span<const std::uint8_t> request, Clock::time_point deadline);

private:
    [[noreturn]] void vanished() const;

    QSerialPort port_;
    QString name_;
    bool verbose_;
};

// A span as the C library's timespec; a negative one as zero.
timespec Timespec(std::chrono::nanoseconds span);

// Bytes as luxctl prints them: "01 03 00 00 00 01 84 0A".
QString HexText(std::span<const std::uint8_t> bytes);

// The port a --port value names: a number n is COMn as the window names it,
// anything else a device path.
QString PortName(const QString& value);
