#pragma once

#include "luxsim/line_timing.h"
#include "luxsim/reply_bytes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace luxsim {

// The ways a reply can go wrong, in the order in which they are applied to
// one reply, whatever the order on the command line.
enum class FaultKind {
    Exception, // an exception reply with the code in `argument` instead
    Garbage,   // random bytes of the same length instead
    BadCrc,    // the last byte altered, so the CRC fails
    Short,     // cut to `argument` bytes
    Burst,     // `argument` random bytes after it
    Delay,     // sent `argument` milliseconds late
    NoReply,   // not sent at all
    Hangup,    // the line hangs up once the `argument`-th request has been answered
};

struct Fault {
    FaultKind kind;
    int argument = 0;
};

// "KIND" or "KIND:N" as on the command line; nothing for an unknown kind, a
// missing or surplus number, or one out of the kind's range.
std::optional<Fault> ParseFault(std::string_view text);

struct FaultPlan {
    std::vector<Fault> faults;
    int every = 1; // faults hit every `every`-th request; a hang-up goes by its own count
};

struct FaultedReply {
    Bytes bytes;      // empty: nothing is sent
    Nanos delay{0};   // extra wait of the device before it answers
    bool hangUpAfter = false;
};

// A reply as the line carries it (Modbus TCP frames it anew); none: as it is.
using LineForm = std::function<Bytes(Bytes)>;

// Applies the plan to the reply to request number `requestNumber` (counted
// from 1 over the requests the sensor accepted), and puts it in its form on
// the line: an exception replaces the sensor's reply, the other faults spoil
// what goes on the line. A sensor that stays silent stays silent; only a
// hang-up still happens.
FaultedReply ApplyFaults(const FaultPlan& plan, Bytes reply, std::uint64_t requestNumber, std::mt19937& random,
                         const LineForm& onTheLine = {});

} // namespace luxsim
