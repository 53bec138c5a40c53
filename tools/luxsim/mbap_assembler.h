#pragma once

#include "luxsim/request_framing.h"

#include <deque>
#include <vector>

namespace luxsim {

// Cuts Modbus TCP requests out of a TCP stream by the length their MBAP
// header announces, each complete when its last byte is read, and handed on
// as the RTU frame it stands for (the unit id as the station, a good CRC).
// A header that is not Modbus TCP leaves nothing after it to frame by: what
// has arrived is dropped. Replies go back under their request's transaction id.
class MbapAssembler : public RequestFraming {
public:
    void Receive(std::span<const std::uint8_t> bytes, Nanos readTime) override;
    std::optional<Nanos> CompletesAt() const override;
    std::optional<ReceivedFrame> TakeFrame(Nanos now) override;
    void Clear() override;
    Bytes OnTheLine(const ReceivedFrame& frame, Bytes reply) const override;

private:
    std::deque<ReceivedFrame> complete_;
    std::vector<std::uint8_t> pending_; // the start of a frame not yet whole
    Nanos firstByteRead_{0};
};

} // namespace luxsim
