/*
 * Cuts a byte stream into requests by announced length instead of by silence. Receive does all the
 * cutting and queues whole frames with their transaction ids; TakeFrame hands them out oldest
 * first, and OnTheLine needs the frame again to put its id on the reply.
 */
#include "luxsim/mbap_assembler.h"

#include "protocol/mbap.h"

namespace luxsim {

void MbapAssembler::Receive(std::span<const std::uint8_t> bytes, Nanos readTime)
{
    if (pending_.empty())
        firstByteRead_ = readTime;
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    // One read may bring several requests: two of 12 bytes and 5 bytes of a third queue two frames
    // and leave 5 bytes pending.
    while (pending_.size() >= modbus::kMbapHeaderLength) {
        const std::optional<modbus::MbapHeader> header = modbus::ParseMbapHeader(pending_);
        if (!header) {
            pending_.clear();
            return;
        }
        const std::size_t length = modbus::MbapFrameLength(*header);
        if (pending_.size() < length)
            return;
        const std::span<const std::uint8_t> frame = std::span(pending_).first(length);
        complete_.push_back({modbus::RtuFromMbap(frame), firstByteRead_, readTime, header->transaction});
        pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(length));
        // Whatever is left came with this read, because the bytes pending before it were less than
        // one whole frame.
        firstByteRead_ = readTime;
    }
}

std::optional<Nanos> MbapAssembler::CompletesAt() const
{
    if (complete_.empty())
        return std::nullopt;
    return complete_.front().completedAt;
}

std::optional<ReceivedFrame> MbapAssembler::TakeFrame(Nanos)
{
    if (complete_.empty())
        return std::nullopt;
    ReceivedFrame frame = std::move(complete_.front());
    complete_.pop_front();
    return frame;
}

void MbapAssembler::Clear()
{
    complete_.clear();
    pending_.clear();
}

Bytes MbapAssembler::OnTheLine(const ReceivedFrame& frame, Bytes reply) const
{
    return modbus::MbapFromRtu(reply, frame.transaction);
}

} // namespace luxsim
