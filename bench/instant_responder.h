#pragma once

#include "luxsim/pseudo_terminal.h"
#include "luxsim/reply_bytes.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// A sensor's 7-byte reply to a read of one register: address 1, function 3,
// two data bytes holding 100, then the CRC.
const luxsim::Bytes& OneRegisterReply();

// A sensor that answers every 8-byte read request at once with a one-register
// reply (no line time, no end-of-frame silence), so that a poller's own cost
// is all there is to measure. It runs on a thread of its own on a
// pseudo-terminal, and notes when each request's first byte was read.
class InstantResponder {
public:
    InstantResponder(); // throws std::system_error
    ~InstantResponder();
    InstantResponder(const InstantResponder&) = delete;
    InstantResponder& operator=(const InstantResponder&) = delete;

    const std::string& SerialPath() const { return terminal_.SerialPath(); }
    // CLOCK_MONOTONIC of every request so far, in order.
    std::vector<std::int64_t> RequestTimes() const;
    void ClearRequestTimes();

private:
    void Answer();

    luxsim::PseudoTerminal terminal_;
    int stop_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::vector<std::int64_t> requestTimes_;
    std::thread thread_;
};

} // namespace bench
