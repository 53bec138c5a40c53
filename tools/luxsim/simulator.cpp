/*
 * Runs the sensors in a single thread around one ppoll call. Bytes read from the line go to the
 * framing, complete frames to the bus, and the replies, after any faults, into a list ordered by
 * arrival time; due ones move to the outgoing bytes and from there to the line. Each pass of Run
 * does this work first and then sleeps until the next frame, reply or hang-up check is due, or a
 * descriptor is ready. When the far side changes, everything in this chain is thrown away, so that
 * a new client never gets replies meant for the last one.
 */
#include "simulator.h"

#include "line_end.h"
#include "request_log.h"

#include "luxsim/frame_assembler.h"
#include "luxsim/mbap_assembler.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <iostream>
#include <poll.h>
#include <string>
#include <system_error>

namespace luxsim {

namespace {

// What the line holds for a window that does not read: more is lost, as in
// an overflowing receive buffer.
constexpr std::size_t kMostOutgoing = 64 * 1024;

// Hanging up drops what the far side has not read yet, so a hang-up waits,
// looking every kHangUpCheck, until the last reply has been read.
constexpr Nanos kHangUpCheck = std::chrono::milliseconds(10);
constexpr Nanos kHangUpGrace = std::chrono::seconds(1);

Nanos Now()
{
    timespec now{};
    // The monotonic clock does not jump when the system time is set, so scheduled times stay
    // valid.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::seconds(now.tv_sec) + Nanos(now.tv_nsec);
}

std::unique_ptr<RequestFraming> FramingFor(const Options& options, LineTiming timing)
{
    if (options.listen && options.listen->wire == ListenAddress::Wire::ModbusTcp)
        return std::make_unique<MbapAssembler>();
    return std::make_unique<FrameAssembler>(timing);
}

} // namespace

// Members are initialised in the order the class declares them, so timing_ is ready when
// FramingFor uses it. The options, the line and the log are not copied and must outlive the
// simulator; the log may be null. One seed feeds both the daylight and the random numbers for
// faults.
Simulator::Simulator(const Options& options, int baud, LineEnd& line, RequestLog* log)
    : options_(options),
      baud_(baud),
      timing_(LineTiming::ForBaud(baud)),
      latency_(std::chrono::milliseconds(options.latencyMs)),
      line_(line),
      log_(log),
      start_(Now()),
      framing_(FramingFor(options, timing_)),
      farSide_(line.FarSide()),
      bus_(options.addresses, Daylight(options.seed)),
      random_(options.seed)
{
}

void Simulator::Run(int stopFd)
{
    for (;;) {
        const Nanos now = Now();
        // One read can deliver several requests, so all frames complete by now are taken before
        // sleeping.
        while (const auto frame = framing_->TakeFrame(now))
            HandleFrame(*frame);
        ReleaseDue(now);
        WriteOutgoing();
        if (hangUpDue_ && ReadyToHangUp(now)) {
            // False means the line cannot go on without its far side; true means another may come,
            // and FollowFarSide clears the pending hang-up.
            if (!line_.HangUp())
                return;
            FollowFarSide();
        }

        std::array<pollfd, 2> fds{{
            {line_.Fd(), static_cast<short>(POLLIN | (outgoing_.empty() ? 0 : POLLOUT)), 0},
            {stopFd, POLLIN, 0},
        }};
        const std::optional<timespec> timeout = PollTimeout(now);
        if (ppoll(fds.data(), fds.size(), timeout ? &*timeout : nullptr, nullptr) < 0) {
            // A stop signal may be what interrupted the wait; its byte in the pipe is then seen by
            // the next ppoll.
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        if (fds[1].revents != 0)
            return;
        // A hang-up or an error is read as well, because it is the read that lets the line notice
        // its far side has gone.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR))
            ReadLine(Now());
    }
}

void Simulator::ReadLine(Nanos now)
{
    std::array<std::uint8_t, 4096> buffer{};
    const std::size_t count = line_.Read(buffer);
    // Must come before Receive: clearing afterwards would also drop the bytes just read from a new
    // far side.
    FollowFarSide();
    framing_->Receive(std::span(buffer).first(count), now);
}

void Simulator::FollowFarSide()
{
    if (line_.FarSide() == farSide_)
        return;
    farSide_ = line_.FarSide();
    framing_->Clear();
    scheduled_.clear();
    outgoing_.clear();
    hangUpDue_ = false;
    hangUpCheck_.reset();
}

void Simulator::HandleFrame(const ReceivedFrame& frame)
{
    // A frame sent at the wrong baud is neither counted nor logged, as no sensor heard it.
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
    // Only accepted requests are numbered, from 1, and ApplyFaults is given that number.
    ++requests_;
    if (log_ != nullptr)
        log_->Write(frame.firstByteRead, frame.bytes);

    FaultedReply reply = ApplyFaults(options_.faults, std::move(answer.reply), requests_, random_,
                                     [&](Bytes bytes) { return framing_->OnTheLine(frame, std::move(bytes)); });
    // Worked out from when the frame was complete, not from this pass of the loop, so a late pass
    // does not add to the delay. An empty reply is scheduled too, since it may still carry a
    // hang-up.
    const Nanos at = start_ + ReplyArrival(sinceStart, reply.delay, reply.bytes.size(), timing_, latency_);
    Schedule({at, std::move(reply.bytes), reply.hangUpAfter});
}

bool Simulator::PortAtSensorBaud(const ReceivedFrame& frame) const
{
    if (baud_ == 0)
        return true;
    const std::optional<std::string> mismatch = line_.RateMismatch(baud_);
    if (!mismatch)
        return true;
    if (options_.verbose)
        std::cerr << "unheard " << HexText(frame.bytes) << " (" << *mismatch << ", sensors at " << baud_ << ")\n";
    return false;
}

void Simulator::Schedule(Scheduled reply)
{
    // Inserting after equal times keeps replies in request order, and ReleaseDue and PollTimeout
    // rely on the earliest being first.
    const auto later = std::ranges::upper_bound(scheduled_, reply.at, {}, &Scheduled::at);
    scheduled_.insert(later, std::move(reply));
}

void Simulator::ReleaseDue(Nanos now)
{
    const auto due = std::ranges::find_if(scheduled_, [now](const Scheduled& s) { return s.at > now; });
    for (auto it = scheduled_.begin(); it != due; ++it) {
        if (options_.verbose && !it->bytes.empty())
            std::cerr << "reply   " << HexText(it->bytes) << '\n';
        // With 65530 bytes waiting there is room for 6, so an 8-byte reply loses its last 2.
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
    const std::size_t written = line_.Write(outgoing_);
    outgoing_.erase(outgoing_.begin(), outgoing_.begin() + static_cast<std::ptrdiff_t>(written));
}

bool Simulator::ReadyToHangUp(Nanos now)
{
    // The first call only starts the clock: it sets the first look 10 ms ahead and the deadline 1
    // s ahead.
    if (!hangUpCheck_) {
        hangUpCheck_ = now + kHangUpCheck;
        hangUpDeadline_ = now + kHangUpGrace;
        return false;
    }
    if (now < *hangUpCheck_)
        return false;
    hangUpCheck_ = now + kHangUpCheck;
    // Bytes can wait in two places, here and in the line, and both must be empty unless the
    // deadline has passed.
    const bool allRead = outgoing_.empty() && line_.Unread() == 0;
    return allRead || now >= hangUpDeadline_;
}

std::optional<timespec> Simulator::PollTimeout(Nanos now) const
{
    std::optional<Nanos> next;
    for (const std::optional<Nanos> candidate :
         {framing_->CompletesAt(), scheduled_.empty() ? std::nullopt : std::optional(scheduled_.front().at),
          hangUpCheck_}) {
        if (candidate)
            next = std::min(next.value_or(*candidate), *candidate);
    }
    // With nothing pending the loop sleeps until a descriptor wakes it.
    if (!next)
        return std::nullopt;
    // To the nanosecond: a wait rounded to whole milliseconds would hold each
    // reply up to a millisecond past its time on the wire.
    const Nanos wait = std::clamp<Nanos>(*next - now, Nanos(0), std::chrono::seconds(60));
    return timespec{static_cast<time_t>(wait.count() / 1'000'000'000), static_cast<long>(wait.count() % 1'000'000'000)};
}

} // namespace luxsim
