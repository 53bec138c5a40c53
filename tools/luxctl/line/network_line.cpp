/*
 * Connects as it is constructed, so a network line that exists has had its connection attempt
 * made.
 */
#include "luxctl/line/network_line.h"

NetworkLine::NetworkLine(const LineAddress& address, const LineOptions& options)
    : connection_(address, options.timeout), baud_(options.baud), verbose_(options.verbose)
{
}

void NetworkLine::drop(std::span<const std::uint8_t> bytes) const
{
    if (verbose_ && !bytes.empty())
        ShowDropped(bytes);
}
