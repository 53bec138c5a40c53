#pragma once

#include "luxsim/bus.h"
#include "luxsim/faults.h"
#include "luxsim/options.h"
#include "luxsim/request_framing.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace luxsim {

class LineEnd;
class RequestLog;

// The sensors on the line: one poll() loop that reads requests from its end
// of the line, frames them (RTU frames end in a silence, Modbus TCP frames
// with --listen modbus-tcp:// by their length), and sends each reply when the
// emulated line and adapter would deliver it. At a baud other than 0 the
// sensors hear only a far side at that baud, where the line has one.
class Simulator {
public:
    Simulator(const Options& options, int baud, LineEnd& line, RequestLog* log);

    // Until a byte arrives on `stopFd` or a hang-up fault ends the line.
    void Run(int stopFd);

private:
    struct Scheduled {
        Nanos at;
        Bytes bytes;
        bool hangUp;
    };

    void ReadLine(Nanos now);
    // Drops what was on its way to or from a far side that has gone.
    void FollowFarSide();
    void HandleFrame(const ReceivedFrame& frame);
    // Whether the far side is at the sensors' baud; says so when not.
    bool PortAtSensorBaud(const ReceivedFrame& frame) const;
    void Schedule(Scheduled reply);
    // Moves due replies to the outgoing bytes, and notes a hang-up that is due.
    void ReleaseDue(Nanos now);
    void WriteOutgoing();
    // With a hang-up due: whether the far side has read the last reply, or
    // has had long enough to.
    bool ReadyToHangUp(Nanos now);
    std::optional<timespec> PollTimeout(Nanos now) const;

    const Options& options_;
    int baud_;
    LineTiming timing_;
    Nanos latency_;
    LineEnd& line_;
    RequestLog* log_;
    Nanos start_;
    std::unique_ptr<RequestFraming> framing_;
    std::uint64_t farSide_;
    Bus bus_;
    std::mt19937 random_;
    std::uint64_t requests_ = 0;
    std::vector<Scheduled> scheduled_; // by time; equal times keep their order
    Bytes outgoing_;                   // due, not yet taken by the line
    bool hangUpDue_ = false;
    std::optional<Nanos> hangUpCheck_; // next look at the serial side's unread bytes
    Nanos hangUpDeadline_{0};
};

} // namespace luxsim
