/*
 * Plays the sensor on a pseudo-terminal: a thread counts incoming bytes, answers after every
 * eighth one and notes when requests began. Only the count matters, not the bytes or their CRC.
 * The times are shared with the caller under mutex_, and a byte in the stop_ pipe ends the thread,
 * which the destructor joins before it closes the pipe.
 */
#include "instant_responder.h"

#include "process_facts.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <system_error>
#include <unistd.h>

namespace bench {

namespace {

constexpr std::size_t kRequestLength = 8;

} // namespace

const luxsim::Bytes& OneRegisterReply()
{
    static const luxsim::Bytes reply = luxsim::WithCrc({0x01, 0x03, 0x02, 0x00, 0x64});
    return reply;
}

InstantResponder::InstantResponder()
{
    if (pipe2(stop_, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    // Started last, once the pipe it polls exists.
    thread_ = std::thread(&InstantResponder::Answer, this);
}

InstantResponder::~InstantResponder()
{
    [[maybe_unused]] const ssize_t written = write(stop_[1], "x", 1);
    thread_.join();
    for (const int fd : stop_)
        close(fd);
}

std::vector<std::int64_t> InstantResponder::RequestTimes() const
{
    const std::lock_guard lock(mutex_);
    return requestTimes_;
}

void InstantResponder::ClearRequestTimes()
{
    const std::lock_guard lock(mutex_);
    requestTimes_.clear();
}

void InstantResponder::Answer()
{
    std::size_t heard = 0; // bytes of the request under way
    for (;;) {
        std::array<pollfd, 2> fds{{{terminal_.Master(), POLLIN, 0}, {stop_[0], POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const std::int64_t readAt = MonotonicNs();
        std::array<std::uint8_t, 256> buffer{};
        const ssize_t count = read(terminal_.Master(), buffer.data(), buffer.size());
        // One read may span requests: of 11 bytes the eighth brings a reply and the last three
        // open the next request, noted with the same time.
        for (ssize_t i = 0; i < count; ++i) {
            if (heard == 0) {
                const std::lock_guard lock(mutex_);
                requestTimes_.push_back(readAt);
            }
            if (++heard == kRequestLength) {
                heard = 0;
                [[maybe_unused]] const ssize_t written = write(terminal_.Master(), OneRegisterReply().data(), OneRegisterReply().size());
            }
        }
    }
}

} // namespace bench
