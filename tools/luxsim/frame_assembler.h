#pragma once

#include "luxsim/line_timing.h"
#include "luxsim/request_framing.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace luxsim {

// Gathers bytes into frames as a Modbus-RTU device does: a frame ends when the
// line has been quiet for the silence of its timing. A pseudo-terminal hands
// over a whole write at once, so bytes read together are taken to start
// crossing the line at their read time, one character after another, and to
// queue behind bytes still on the line. The line holds no more than a longest
// frame: a flood beyond that is lost rather than delaying everything after it.
class FrameAssembler : public RequestFraming {
public:
    static constexpr std::size_t kMaxFrameLength = 256;

    explicit FrameAssembler(LineTiming timing) : timing_(timing) {}

    void Receive(std::span<const std::uint8_t> bytes, Nanos readTime) override;
    std::optional<Nanos> CompletesAt() const override;
    // A frame longer than any Modbus-RTU frame is line noise and is dropped unseen.
    std::optional<ReceivedFrame> TakeFrame(Nanos now) override;
    void Clear() override;
    // RTU replies go on the line as they are.
    Bytes OnTheLine(const ReceivedFrame&, Bytes reply) const override { return reply; }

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
