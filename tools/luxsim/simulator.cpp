#include "simulator.h"

#include "pseudo_terminal.h"
#include "request_log.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <iostream>
#include <poll.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace luxsim {

namespace {

// What the line holds for a window that does not read: more is lost, as in
// an overflowing receive buffer.
constexpr std::size_t kMostOutgoing = 64 * 1024;

// Closing the terminal drops what the port has not read yet, so a hang-up
// waits, looking every kHangUpCheck, until the last reply has been read.
constexpr Nanos kHangUpCheck = std::chrono::milliseconds(10);
constexpr Nanos kHangUpGrace = std::chrono::seconds(1);

Nanos Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + Nanos(now.tv_nsec);
}

} // namespace

Simulator::Simulator(const Options& options, int baud, PseudoTerminal& terminal, RequestLog* log)
    : options_(options),
      baud_(baud),
      timing_(LineTiming::ForBaud(baud)),
      latency_(std::chrono::milliseconds(options.latencyMs)),
      terminal_(terminal),
      log_(log),
      start_(Now()),
      assembler_(timing_),
      bus_(options.addresses, Daylight(options.seed)),
      random_(options.seed)
{
}

void Simulator::Run(int stopFd)
{
    for (;;) {
        const Nanos now = Now();
        while (const auto frame = assembler_.TakeFrame(now))
            HandleFrame(*frame);
        ReleaseDue(now);
        WriteOutgoing();
        if (hangUpDue_ && ReadyToHangUp(now))
            return;

        std::array<pollfd, 2> fds{{
            {terminal_.Master(), static_cast<short>(POLLIN | (outgoing_.empty() ? 0 : POLLOUT)), 0},
            {stopFd, POLLIN, 0},
        }};
        const std::optional<timespec> timeout = PollTimeout(now);
        if (ppoll(fds.data(), fds.size(), timeout ? &*timeout : nullptr, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
            ReadTerminal(Now());
    }
}

void Simulator::ReadTerminal(Nanos now)
{
    std::array<std::uint8_t, 4096> buffer{};
    const ssize_t count = read(terminal_.Master(), buffer.data(), buffer.size());
    if (count > 0) {
        assembler_.Receive(std::span(buffer).first(static_cast<std::size_t>(count)), now);
        return;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // With a serial descriptor kept open, the master never reaches its end.
    throw std::system_error(count < 0 ? errno : EIO, std::generic_category(), "read terminal");
}

void Simulator::HandleFrame(const ReceivedFrame& frame)
{
    if (!PortAtSensorBaud(frame))
        return;
    // The sensors' clock and the latency ticks count from the simulator's start.
    const Nanos sinceStart = frame.completedAt - start_;
    BusAnswer answer = bus_.Handle(frame.bytes, sinceStart);
    if (options_.verbose) {
        std::cerr << (answer.accepted ? "request " : "ignored ") << HexText(frame.bytes) << '\n';
        if (answer.answering > 1)
            std::cerr << "collided replies of " << answer.answering << " sensors\n";
    }
    if (!answer.accepted)
        return;
    ++requests_;
    if (log_ != nullptr)
        log_->Write(frame.firstByteRead, frame.bytes);

    FaultedReply reply = ApplyFaults(options_.faults, std::move(answer.reply), requests_, random_);
    const Nanos at = start_ + ReplyArrival(sinceStart, reply.delay, reply.bytes.size(), timing_, latency_);
    Schedule({at, std::move(reply.bytes), reply.hangUpAfter});
}

bool Simulator::PortAtSensorBaud(const ReceivedFrame& frame) const
{
    if (baud_ == 0)
        return true;
    const std::optional<int> portBaud = terminal_.SerialSideBaud();
    if (portBaud == baud_)
        return true;
    if (options_.verbose)
        std::cerr << "unheard " << HexText(frame.bytes) << " (port at "
                  << (portBaud ? std::to_string(*portBaud) + " baud" : std::string("split or unknown rates"))
                  << ", sensors at " << baud_ << ")\n";
    return false;
}

void Simulator::Schedule(Scheduled reply)
{
    const auto later = std::ranges::upper_bound(scheduled_, reply.at, {}, &Scheduled::at);
    scheduled_.insert(later, std::move(reply));
}

void Simulator::ReleaseDue(Nanos now)
{
    const auto due = std::ranges::find_if(scheduled_, [now](const Scheduled& s) { return s.at > now; });
    for (auto it = scheduled_.begin(); it != due; ++it) {
        if (options_.verbose && !it->bytes.empty())
            std::cerr << "reply   " << HexText(it->bytes) << '\n';
        const std::size_t room = kMostOutgoing - std::min(outgoing_.size(), kMostOutgoing);
        outgoing_.insert(outgoing_.end(), it->bytes.begin(), it->bytes.begin() + std::min(room, it->bytes.size()));
        hangUpDue_ = hangUpDue_ || it->hangUp;
    }
    scheduled_.erase(scheduled_.begin(), due);
}

void Simulator::WriteOutgoing()
{
    if (outgoing_.empty())
        return;
    const ssize_t written = write(terminal_.Master(), outgoing_.data(), outgoing_.size());
    if (written > 0)
        outgoing_.erase(outgoing_.begin(), outgoing_.begin() + written);
    else if (written < 0 && errno != EAGAIN && errno != EINTR)
        throw std::system_error(errno, std::generic_category(), "write terminal");
}

bool Simulator::ReadyToHangUp(Nanos now)
{
    if (!hangUpCheck_) {
        hangUpCheck_ = now + kHangUpCheck;
        hangUpDeadline_ = now + kHangUpGrace;
        return false;
    }
    if (now < *hangUpCheck_)
        return false;
    hangUpCheck_ = now + kHangUpCheck;
    const bool allRead = outgoing_.empty() && terminal_.UnreadBySerialSide() == 0;
    return allRead || now >= hangUpDeadline_;
}

std::optional<timespec> Simulator::PollTimeout(Nanos now) const
{
    std::optional<Nanos> next;
    for (const std::optional<Nanos> candidate :
         {assembler_.CompletesAt(), scheduled_.empty() ? std::nullopt : std::optional(scheduled_.front().at),
          hangUpCheck_}) {
        if (candidate)
            next = std::min(next.value_or(*candidate), *candidate);
    }
    if (!next)
        return std::nullopt;
    // To the nanosecond: a wait rounded to whole milliseconds would hold each
    // reply up to a millisecond past its time on the wire.
    const Nanos wait = std::clamp<Nanos>(*next - now, Nanos(0), std::chrono::seconds(60));
    return timespec{static_cast<time_t>(wait.count() / 1'000'000'000), static_cast<long>(wait.count() % 1'000'000'000)};
}

} // namespace luxsim
