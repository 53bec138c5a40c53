#pragma once

#include "luxsim/bus.h"
#include "luxsim/faults.h"
#include "luxsim/frame_assembler.h"
#include "luxsim/options.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <random>
#include <vector>

namespace luxsim {

class PseudoTerminal;
class RequestLog;

// The sensors on the line: one poll() loop that reads requests from the
// terminal, waits out the end-of-frame silence, and sends each reply when
// the emulated line and adapter would deliver it. At a baud other than 0 the
// sensors hear only a port set to that baud.
class Simulator {
public:
    Simulator(const Options& options, int baud, PseudoTerminal& terminal, RequestLog* log);

    // Until a byte arrives on `stopFd` or a hang-up fault ends the line.
    void Run(int stopFd);

private:
    struct Scheduled {
        Nanos at;
        Bytes bytes;
        bool hangUp;
    };

    void ReadTerminal(Nanos now);
    void HandleFrame(const ReceivedFrame& frame);
    // Whether the port is set to the sensors' baud; says so when not.
    bool PortAtSensorBaud(const ReceivedFrame& frame) const;
    void Schedule(Scheduled reply);
    // Moves due replies to the outgoing bytes, and notes a hang-up that is due.
    void ReleaseDue(Nanos now);
    void WriteOutgoing();
    // With a hang-up due: whether the port has read the last reply, or has
    // had long enough to.
    bool ReadyToHangUp(Nanos now);
    std::optional<timespec> PollTimeout(Nanos now) const;

    const Options& options_;
    int baud_;
    LineTiming timing_;
    Nanos latency_;
    PseudoTerminal& terminal_;
    RequestLog* log_;
    Nanos start_;
    FrameAssembler assembler_;
    Bus bus_;
    std::mt19937 random_;
    std::uint64_t requests_ = 0;
    std::vector<Scheduled> scheduled_; // by time; equal times keep their order
    Bytes outgoing_;                   // due, not yet taken by the terminal
    bool hangUpDue_ = false;
    std::optional<Nanos> hangUpCheck_; // next look at the serial side's unread bytes
    Nanos hangUpDeadline_{0};
};

} // namespace luxsim
