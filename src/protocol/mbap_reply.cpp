/*
 * Steps from frame to frame by announced length until it meets the wanted transaction, a bad
 * header or the end of the bytes.
 */
#include "protocol/mbap_reply.h"

#include "protocol/mbap.h"

namespace modbus {

MbapReplyScan FindMbapReply(std::span<const std::uint8_t> received, std::uint16_t transaction)
{
    MbapReplyScan scan;
    std::size_t at = 0;
    for (;;) {
        const std::span<const std::uint8_t> rest = received.subspan(at);
        scan.begin = at;
        if (rest.size() < kMbapHeaderLength)
            return scan;
        const std::optional<MbapHeader> header = ParseMbapHeader(rest);
        if (!header) {
            scan.state = MbapReplyScan::State::NotMbap;
            return scan;
        }
        const std::size_t length = MbapFrameLength(*header);
        const bool ours = header->transaction == transaction;
        if (rest.size() < length) {
            // A partial frame of another transaction cannot begin the reply.
            if (!ours)
                scan.begin = received.size();
            return scan;
        }
        if (ours) {
            scan.state = MbapReplyScan::State::Whole;
            scan.end = at + length;
            return scan;
        }
        ++scan.skipped;
        // A parsed header gives a length of at least 8, so each turn moves forward and the loop
        // ends.
        at += length;
    }
}

} // namespace modbus
