/*
 * Carries RTU requests over Modbus TCP by wrapping them in MBAP frames and unwrapping the replies.
 * An exchange first empties the connection, sends under a fresh transaction id, then alternates
 * between scanning what has arrived and receiving more. It ends with a whole reply, with a partial
 * one at the deadline or a stop signal, or with a Failure when the bytes are not Modbus TCP.
 */
#include "luxctl/line/modbus_tcp_line.h"

#include "luxctl/failure.h"

#include "protocol/mbap.h"
#include "protocol/mbap_reply.h"

#include <cstdio>

namespace {

// The first `count` frames of `bytes`, replies to other requests, for --verbose.
void ShowIgnored(std::span<const std::uint8_t> bytes, std::size_t count)
{
    // The header is dereferenced unchecked, so count must cover only frames the scan has already
    // found complete.
    for (std::size_t at = 0; count > 0; --count) {
        const std::size_t length = modbus::MbapFrameLength(*modbus::ParseMbapHeader(bytes.subspan(at)));
        std::fprintf(stderr, "< %s (another request's, ignored)\n", qPrintable(HexText(bytes.subspan(at, length))));
        at += length;
    }
}

} // namespace

Line::Reply ModbusTcpLine::exchange(std::span<const std::uint8_t> request, Clock::time_point deadline)
{
    drop(connection().takeWaiting());
    // The id moves on with every request, so a late reply to an earlier one does not match. It
    // wraps from 65535 to 0.
    const std::vector<std::uint8_t> frame = modbus::MbapFromRtu(request, ++transaction_);
    if (verbose())
        ShowFrame('>', frame);
    connection().send(frame);

    std::vector<std::uint8_t> received;
    for (;;) {
        using State = modbus::MbapReplyScan::State;
        // Scans from the first byte on every pass, since a frame may arrive in pieces.
        const modbus::MbapReplyScan scan = modbus::FindMbapReply(received, transaction_);
        // Stays Bytes when nothing is received in this pass, so it tells an interruption from a
        // timeout below.
        TcpConnection::Received got = TcpConnection::Received::Bytes;
        if (scan.state == State::Incomplete) {
            got = connection().receive(received, deadline);
            if (got == TcpConnection::Received::Bytes)
                continue;
        }
        const std::span<const std::uint8_t> bytes(received);
        if (verbose())
            ShowIgnored(bytes, scan.skipped);
        // A stream out of step cannot be framed again, so this fails at once instead of waiting
        // for the deadline.
        if (scan.state == State::NotMbap)
            throw Failure{kBadReply, QStringLiteral("%1 answered with bytes that are not Modbus TCP (%2); check that "
                                                    "the port is the gateway's Modbus TCP port.")
                                         .arg(connection().peer(), HexText(bytes.subspan(scan.begin)))};
        Reply reply;
        if (scan.state == State::Whole) {
            const std::span<const std::uint8_t> whole = bytes.subspan(scan.begin, scan.end - scan.begin);
            if (verbose())
                ShowFrame('<', whole);
            drop(bytes.subspan(scan.end));
            reply.bytes = modbus::RtuFromMbap(whole);
            reply.whole = true;
            return reply;
        }
        // Not whole by the deadline: what may be the start of the reply, as it came.
        reply.interrupted = got == TcpConnection::Received::Interrupted;
        // Starts past the skipped frames, so replies to other requests are not taken for part of
        // this one.
        reply.bytes.assign(bytes.begin() + std::ptrdiff_t(scan.begin), bytes.end());
        if (verbose() && !reply.bytes.empty())
            ShowFrame('<', reply.bytes, false);
        return reply;
    }
}
