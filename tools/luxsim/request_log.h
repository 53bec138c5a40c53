#pragma once

#include "luxsim/line_timing.h"

#include <cstdint>
#include <span>
#include <string>

namespace luxsim {

// Appends one line per accepted request: "<nanoseconds> <hex bytes>", the
// time being CLOCK_MONOTONIC at which the request's first byte was read.
class RequestLog {
public:
    explicit RequestLog(const std::string& path); // throws std::system_error
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void Write(Nanos firstByteRead, std::span<const std::uint8_t> request);

private:
    int fd_;
};

} // namespace luxsim
