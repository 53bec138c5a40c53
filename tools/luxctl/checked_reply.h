#pragma once

#include "luxctl/failure.h"
#include "luxctl/line/line.h"

#include "protocol/reply_check.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

// What became of one request: its reply bytes and the reply checker's
// verdict on them (which counts only when they were whole in time).
struct Outcome {
    Line::Reply reply;
    modbus::ReplyVerdict verdict;
    bool timedOut() const { return !reply.whole; }
    bool good() const { return reply.whole && verdict.ok(); }
};

// Sends the request and waits until `deadline`, or up to `timeout`, for its reply.
Outcome Ask(Line& line, std::span<const std::uint8_t> request, Line::Clock::time_point deadline);
Outcome Ask(Line& line, std::span<const std::uint8_t> request, std::chrono::milliseconds timeout);

// The reply to `request`, whole and passing its checks. Throws Failure:
// kTimeout when it was not whole in time, kBadReply when it fails a check
// (an exception reply named) or bytes followed it (Line::takeLateBytes).
std::vector<std::uint8_t> CheckedReply(Line& line, std::span<const std::uint8_t> request,
                                       std::chrono::milliseconds timeout);

// The one-sentence failure of an outcome that did not pass (for CheckedReply
// and for commands that go on after a failure).
Failure OutcomeFailure(std::span<const std::uint8_t> request, const Outcome& outcome, std::chrono::milliseconds timeout);

// The failure of a reply that bytes followed.
Failure LateBytesFailure(std::span<const std::uint8_t> request, std::span<const std::uint8_t> late);
