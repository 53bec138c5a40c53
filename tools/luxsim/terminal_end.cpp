/*
 * Moves the simulator's bytes through the pseudo-terminal's master, which it borrows from a
 * PseudoTerminal that must outlive this object. A result of 0 means nothing moved for now and the
 * caller may try again; other failures throw std::system_error.
 */
#include "terminal_end.h"

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace luxsim {

std::size_t TerminalEnd::Read(std::span<std::uint8_t> buffer)
{
    const ssize_t count = read(terminal_.Master(), buffer.data(), buffer.size());
    if (count > 0)
        return static_cast<std::size_t>(count);
    // errno is stale unless count is negative, so a read of 0 bytes throws EIO; buffer must not be
    // empty.
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    // With a serial descriptor kept open, the master never reaches its end.
    throw std::system_error(count < 0 ? errno : EIO, std::generic_category(), "read terminal");
}

std::size_t TerminalEnd::Write(std::span<const std::uint8_t> bytes)
{
    const ssize_t written = write(terminal_.Master(), bytes.data(), bytes.size());
    if (written >= 0)
        return static_cast<std::size_t>(written);
    if (errno == EAGAIN || errno == EINTR)
        return 0;
    throw std::system_error(errno, std::generic_category(), "write terminal");
}

std::optional<std::string> TerminalEnd::RateMismatch(int baud) const
{
    const std::optional<int> portBaud = terminal_.SerialSideBaud();
    // An empty optional equals no number, so split rates count as a mismatch.
    if (portBaud == baud)
        return std::nullopt;
    return portBaud ? "port at " + std::to_string(*portBaud) + " baud" : std::string("port at split or unknown rates");
}

bool TerminalEnd::HangUp()
{
    terminal_.Close();
    return false;
}

} // namespace luxsim
