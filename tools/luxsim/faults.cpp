/*
 * Turns fault texts into kinds and numbers with the help of a table, and spoils replies by a plan
 * of such faults. A reply goes through two stages: an exception replaces it while it is still the
 * sensor's own frame, then the line form is applied, and the other faults work on the result in
 * the order of the enum. Random bytes are drawn from the caller's generator, so its state after
 * one reply affects the next.
 */
#include "luxsim/faults.h"

#include <algorithm>
#include <charconv>
#include <chrono>

namespace luxsim {

namespace {

struct FaultSyntax {
    std::string_view name;
    FaultKind kind;
    bool takesNumber;
    int lowest;
    int highest;
};

// Both bounds are allowed values. A hang-up starts at 1 because requests are counted from 1, so
// "hangup:0" is refused instead of waiting for a request that does not come.
constexpr FaultSyntax kFaultSyntax[] = {
    {"noreply", FaultKind::NoReply, false, 0, 0},
    {"delay", FaultKind::Delay, true, 0, 600000},
    {"badcrc", FaultKind::BadCrc, false, 0, 0},
    {"short", FaultKind::Short, true, 0, 255},
    {"garbage", FaultKind::Garbage, false, 0, 0},
    {"burst", FaultKind::Burst, true, 1, 4096},
    {"exception", FaultKind::Exception, true, 1, 255},
    {"hangup", FaultKind::Hangup, true, 1, 1000000000},
};

void AppendRandom(Bytes& bytes, std::size_t count, std::mt19937& random)
{
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(byte(random)));
}

} // namespace

std::optional<Fault> ParseFault(std::string_view text)
{
    const std::size_t colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    const auto syntax = std::ranges::find(kFaultSyntax, name, &FaultSyntax::name);
    if (syntax == std::end(kFaultSyntax))
        return std::nullopt;
    // A kind without a number refuses even a bare colon: "badcrc" is accepted, "badcrc:" is not.
    if (!syntax->takesNumber)
        return colon == std::string_view::npos ? std::optional(Fault{syntax->kind}) : std::nullopt;
    if (colon == std::string_view::npos)
        return std::nullopt;

    const std::string_view digits = text.substr(colon + 1);
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars stops at the first character that does not fit, so the end is checked as well:
    // "delay:50ms" yields 50 but leaves "ms" over and is refused.
    if (error != std::errc{} || end != digits.data() + digits.size() || number < syntax->lowest ||
        number > syntax->highest)
        return std::nullopt;
    return Fault{syntax->kind, number};
}

FaultedReply ApplyFaults(const FaultPlan& plan, Bytes reply, std::uint64_t requestNumber, std::mt19937& random,
                         const LineForm& onTheLine)
{
    FaultedReply out{std::move(reply)};
    // Worked out before the early returns, so the hang-up also happens for a silent sensor and for
    // a request that `every` passes over.
    out.hangUpAfter = std::ranges::any_of(plan.faults, [&](const Fault& fault) {
        return fault.kind == FaultKind::Hangup && static_cast<std::uint64_t>(fault.argument) == requestNumber;
    });
    // With `every` at 3, requests 3, 6 and 9 are hit. The max turns 0 or a negative value into 1,
    // which also prevents a division by zero.
    const bool hit = requestNumber % static_cast<std::uint64_t>(std::max(plan.every, 1)) == 0;
    if (out.bytes.empty())
        return out;
    if (hit) {
        for (const Fault& fault : plan.faults) {
            // The station and function bytes are read here, so a reply that is not empty must have
            // at least two bytes.
            if (fault.kind == FaultKind::Exception)
                out.bytes = ExceptionReply(out.bytes[0], out.bytes[1], static_cast<std::uint8_t>(fault.argument));
        }
    }
    if (onTheLine)
        out.bytes = onTheLine(std::move(out.bytes));
    if (!hit)
        return out;

    std::vector<Fault> faults = plan.faults;
    // Sorting a copy by enum value makes the result independent of the plan's order: for an 8-byte
    // reply, short:4 and burst:3 leave 4 bytes of the reply and then 3 random ones, whichever was
    // given first.
    std::ranges::stable_sort(faults, {}, &Fault::kind);
    for (const Fault& fault : faults) {
        const auto argument = static_cast<std::size_t>(fault.argument);
        switch (fault.kind) {
        case FaultKind::Exception: // the sensor's own reply, above
            break;
        case FaultKind::Garbage: {
            const std::size_t length = out.bytes.size();
            out.bytes.clear();
            AppendRandom(out.bytes, length, random);
            break;
        }
        case FaultKind::BadCrc:
            // Short sorts after BadCrc, so a cut to 0 bytes cannot have removed the last byte yet.
            out.bytes.back() ^= 0xFF;
            break;
        case FaultKind::Short:
            // Without the min, resize would pad a reply shorter than `argument` with zeros.
            out.bytes.resize(std::min(out.bytes.size(), argument));
            break;
        case FaultKind::Burst:
            AppendRandom(out.bytes, argument, random);
            break;
        case FaultKind::Delay:
            out.delay += std::chrono::milliseconds(fault.argument);
            break;
        case FaultKind::NoReply:
            out.bytes.clear();
            break;
        case FaultKind::Hangup: // decided above, for every request
            break;
        }
    }
    return out;
}

} // namespace luxsim
