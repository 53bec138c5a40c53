/*
 * Sends a request down the stream and gathers its reply, with onStream wrapping what goes out and
 * dataIn unwrapping what comes in, so that a subclass can change both directions without touching
 * the exchange.
 */
#include "luxctl/line/rtu_over_tcp_line.h"

#include "protocol/reply_check.h"

#include <optional>

Line::Reply RtuOverTcpLine::exchange(std::span<const std::uint8_t> request, Clock::time_point deadline)
{
    drop(dataIn(connection().takeWaiting())); // a late end of an earlier reply
    if (verbose())
        ShowFrame('>', request);
    connection().send(onStream(request));

    Reply reply;
    std::optional<std::size_t> length;
    // The length is asked anew after each piece, as a piece may end mid-reply or run past it. When
    // the deadline or an interrupt breaks the loop, length stays empty and the partial bytes are
    // returned.
    while (!(length = modbus::StreamReplyLength(request, reply.bytes))) {
        std::vector<std::uint8_t> received;
        const TcpConnection::Received got = connection().receive(received, deadline);
        reply.interrupted = got == TcpConnection::Received::Interrupted;
        if (got != TcpConnection::Received::Bytes)
            break;
        const std::vector<std::uint8_t> data = dataIn(std::move(received));
        reply.bytes.insert(reply.bytes.end(), data.begin(), data.end());
    }
    std::vector<std::uint8_t> beyond;
    if (length) {
        reply.whole = true;
        beyond.assign(reply.bytes.begin() + std::ptrdiff_t(*length), reply.bytes.end());
        reply.bytes.resize(*length);
    }
    if (verbose())
        ShowFrame('<', reply.bytes, reply.whole);
    drop(beyond);
    return reply;
}
