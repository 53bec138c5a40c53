#include "request_log.h"

#include "luxsim/reply_bytes.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace luxsim {

RequestLog::RequestLog(const std::string& path)
    : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644))
{
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "open " + path);
}

RequestLog::~RequestLog()
{
    close(fd_);
}

void RequestLog::Write(Nanos firstByteRead, std::span<const std::uint8_t> request)
{
    // One write per line, so that a reader never sees half a line.
    const std::string line = std::to_string(firstByteRead.count()) + ' ' + HexText(request) + '\n';
    [[maybe_unused]] const ssize_t written = write(fd_, line.data(), line.size());
}

} // namespace luxsim
