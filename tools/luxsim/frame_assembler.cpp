/*
 * Works out when received bytes would have crossed the line and splits them into frames at the
 * silences. A frame is closed either by Receive, when new bytes come after its silence, or by
 * TakeFrame, when the caller's clock has passed it; both queue it in `complete_`, which is emptied
 * oldest first.
 */
#include "luxsim/frame_assembler.h"

#include <algorithm>

namespace luxsim {

void FrameAssembler::Receive(std::span<const std::uint8_t> bytes, Nanos readTime)
{
    if (bytes.empty())
        return;
    if (InProgress() && readTime >= CurrentCompletesAt())
        FinishCurrent();
    if (!InProgress())
        firstByteRead_ = readTime;

    const std::size_t room = kMaxFrameLength - std::min(bytes_.size(), kMaxFrameLength);
    const auto kept = bytes.first(std::min(room, bytes.size()));
    bytes_.insert(bytes_.end(), kept.begin(), kept.end());
    // Counts dropped bytes too, so that FinishCurrent can tell an overlong frame from one of
    // exactly 256 bytes.
    length_ += bytes.size();
    // At 1 ms a character, 8 bytes read at 0 ms and 8 more at 5 ms keep the line busy until 16 ms,
    // not 13.
    lineQuietFrom_ = std::min(std::max(readTime, lineQuietFrom_) + timing_.WireTime(bytes.size()),
                              readTime + timing_.WireTime(kMaxFrameLength));
}

std::optional<Nanos> FrameAssembler::CompletesAt() const
{
    if (!complete_.empty())
        return complete_.front().completedAt;
    if (InProgress())
        return CurrentCompletesAt();
    return std::nullopt;
}

std::optional<ReceivedFrame> FrameAssembler::TakeFrame(Nanos now)
{
    if (complete_.empty() && InProgress() && now >= CurrentCompletesAt())
        FinishCurrent();
    if (complete_.empty())
        return std::nullopt;
    ReceivedFrame frame = std::move(complete_.front());
    complete_.pop_front();
    return frame;
}

void FrameAssembler::Clear()
{
    complete_.clear();
    bytes_.clear();
    length_ = 0;
}

void FrameAssembler::FinishCurrent()
{
    if (length_ <= kMaxFrameLength)
        complete_.push_back({std::move(bytes_), firstByteRead_, CurrentCompletesAt()});
    bytes_.clear();
    length_ = 0;
}

} // namespace luxsim
