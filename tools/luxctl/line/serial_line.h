#pragma once

#include "luxctl/line/line.h"
#include "luxctl/line/locked_port.h"

#include <QString>

// A serial port as luxctl drives it: opened and locked by its device, one
// request at a time. A reply is taken as soon as it is whole by its length
// with a good CRC; any other is framed by the silence that ends it. Reads
// and waits go straight to the device, to the microsecond, with no event loop.
class SerialLine : public Line {
public:
    // `name` is a device path or a COMn link.
    SerialLine(const QString& name, int baud, bool verbose);

    int baud() const override { return port_.baud(); }
    void setBaud(int baud) override;
    bool setsPortRate() const override { return true; }
    Reply exchange(std::span<const std::uint8_t> request, Clock::time_point deadline) override;
    std::vector<std::uint8_t> takeLateBytes() override;

private:
    [[noreturn]] void vanished() const;

    LockedPort port_;
    QString name_;
    bool verbose_;
    bool drained_ = false; // by takeLateBytes, since the last exchange
};

// The port a --port value names: a number n is COMn as the window names it,
// anything else a device path.
QString PortName(const QString& value);
