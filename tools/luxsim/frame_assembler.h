#pragma once

#include "luxsim/line_timing.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace luxsim {

struct ReceivedFrame {
    std::vector<std::uint8_t> bytes;
    Nanos firstByteRead; // when the frame's first byte was read from the port
    Nanos completedAt;   // when the silence after its last byte ran out
};

// Gathers bytes into frames as a Modbus-RTU device does: a frame ends when the
// line has been quiet for the silence of its timing. A pseudo-terminal hands
// over a whole write at once, so bytes read together are taken to start
// crossing the line at their read time, one character after another, and to
// queue behind bytes still on the line. The line holds no more than a longest
// frame: a flood beyond that is lost rather than delaying everything after it.
class FrameAssembler {
public:
    static constexpr std::size_t kMaxFrameLength = 256;

    explicit FrameAssembler(LineTiming timing) : timing_(timing) {}

    void Receive(std::span<const std::uint8_t> bytes, Nanos readTime);

    // When the oldest frame not yet taken is complete; none while no byte waits.
    std::optional<Nanos> CompletesAt() const;

    // The oldest frame that is complete by `now`. A frame longer than any
    // Modbus-RTU frame is line noise and is dropped unseen.
    std::optional<ReceivedFrame> TakeFrame(Nanos now);

private:
    bool InProgress() const { return length_ > 0; }
    Nanos CurrentCompletesAt() const { return lineQuietFrom_ + timing_.silence; }
    void FinishCurrent();

    LineTiming timing_;
    std::deque<ReceivedFrame> complete_;
    std::vector<std::uint8_t> bytes_; // at most kMaxFrameLength of the current frame
    std::size_t length_ = 0;          // every byte of the current frame, kept or not
    Nanos firstByteRead_{0};
    Nanos lineQuietFrom_{0}; // the end of the last character on the line
};

} // namespace luxsim
