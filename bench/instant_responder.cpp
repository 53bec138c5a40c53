#include "instant_responder.h"

#include "process_facts.h"

#include "modbus/crc16.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace bench {

namespace {

constexpr std::size_t kRequestLength = 8;

void MakeRaw(int fd)
{
    termios attributes{};
    tcgetattr(fd, &attributes);
    cfmakeraw(&attributes);
    tcsetattr(fd, TCSANOW, &attributes);
}

// Address 1, function 3, two data bytes holding 100, then the CRC low byte first.
std::array<std::uint8_t, 7> Reply()
{
    std::array<std::uint8_t, 7> reply{0x01, 0x03, 0x02, 0x00, 0x64};
    const std::uint16_t crc = modbus::Crc16Register(std::span(reply).first(5));
    reply[5] = std::uint8_t(crc & 0xFF);
    reply[6] = std::uint8_t(crc >> 8);
    return reply;
}

} // namespace

InstantResponder::InstantResponder()
{
    char name[256] = {};
    if (openpty(&master_, &keptSerial_, name, nullptr, nullptr) != 0 || pipe2(stop_, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pseudo-terminal: ") + std::strerror(errno));
    MakeRaw(master_);
    MakeRaw(keptSerial_);
    serialPath_ = name;
    thread_ = std::thread(&InstantResponder::Answer, this);
}

InstantResponder::~InstantResponder()
{
    [[maybe_unused]] const ssize_t written = write(stop_[1], "x", 1);
    thread_.join();
    for (const int fd : {master_, keptSerial_, stop_[0], stop_[1]})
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
    const std::array<std::uint8_t, 7> reply = Reply();
    std::size_t heard = 0; // bytes of the request under way
    for (;;) {
        std::array<pollfd, 2> fds{{{master_, POLLIN, 0}, {stop_[0], POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const std::int64_t readAt = MonotonicNs();
        std::array<std::uint8_t, 256> buffer{};
        const ssize_t count = read(master_, buffer.data(), buffer.size());
        for (ssize_t i = 0; i < count; ++i) {
            if (heard == 0) {
                const std::lock_guard lock(mutex_);
                requestTimes_.push_back(readAt);
            }
            if (++heard == kRequestLength) {
                heard = 0;
                [[maybe_unused]] const ssize_t written = write(master_, reply.data(), reply.size());
            }
        }
    }
}

} // namespace bench
