/*
 * Turns a --port value into an open line of the right kind, and holds the small printing and time
 * helpers the kinds share. OpenLine parses the address first, then constructs the matching class,
 * whose constructor does the opening. The output helpers write to stderr, which leaves stdout to
 * the command's results.
 */
#include "luxctl/line/line.h"

#include "luxctl/failure.h"
#include "luxctl/line/line_address.h"
#include "luxctl/line/modbus_tcp_line.h"
#include "luxctl/line/rfc2217_line.h"
#include "luxctl/line/rtu_over_tcp_line.h"
#include "luxctl/line/serial_line.h"

#include "protocol/hex_text.h"

#include <algorithm>
#include <cstdio>

timespec Timespec(std::chrono::nanoseconds span)
{
    // Clamped because a deadline already passed gives a negative span, which system calls refuse.
    // 1.5 s becomes 1 s and 500,000,000 ns.
    const auto ns = std::max<long long>(0, span.count());
    return timespec{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
}

QString HexText(std::span<const std::uint8_t> bytes)
{
    return QString::fromStdString(modbus::ReplyText(bytes)).trimmed();
}

void ShowFrame(char direction, std::span<const std::uint8_t> bytes, bool whole)
{
    std::fprintf(stderr, "%c %s%s\n", direction, qPrintable(HexText(bytes)), whole ? "" : " (not whole)");
}

void ShowDropped(std::span<const std::uint8_t> bytes, const char* what)
{
    std::fprintf(stderr, "< %s (%s, dropped)\n", qPrintable(HexText(bytes)), what);
}

std::unique_ptr<Line> OpenLine(const LineOptions& options)
{
    QString error;
    const std::optional<LineAddress> address = ParseLineAddress(options.port, &error);
    // Text that names no line is a usage error, so it exits differently from a port that fails to
    // open.
    if (!address)
        throw Failure{kBadUsage, error};
    switch (address->kind) {
    case LineAddress::Kind::Serial: return std::make_unique<SerialLine>(address->device, options.baud, options.verbose);
    case LineAddress::Kind::RtuOverTcp: return std::make_unique<RtuOverTcpLine>(*address, options);
    case LineAddress::Kind::Rfc2217: return std::make_unique<Rfc2217Line>(*address, options);
    case LineAddress::Kind::ModbusTcp: return std::make_unique<ModbusTcpLine>(*address, options);
    }
    Q_UNREACHABLE();
}
