/*
 * Opens a pseudo-terminal pair, puts its serial side in raw mode and makes the master side
 * non-blocking. The order of the constructor's steps matters: the serial side can be opened only
 * after grantpt and unlockpt, under the name the master gives. Either descriptor is -1 while
 * closed, so the two queries answer 0 or nothing after Close, and Close may run again from the
 * destructor.
 */
#include "pseudo_terminal.h"

#include "terminal_baud.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace luxsim {

namespace {

[[noreturn]] void Fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// 8 data bits, no echo, no line editing, no translation of any byte.
void MakeRaw(int fd)
{
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        Fail("tcgetattr");
    settings.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    settings.c_oflag &= ~tcflag_t(OPOST);
    settings.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB);
    settings.c_cflag |= CS8 | CREAD | CLOCAL;
    // With VMIN 1 and VTIME 0 a blocking read waits for the first byte, without a timeout.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        Fail("tcsetattr");
}

} // namespace

PseudoTerminal::PseudoTerminal()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0)
        Fail("posix_openpt");
    try {
        if (grantpt(master_) != 0 || unlockpt(master_) != 0)
            Fail("unlockpt");
        const char* name = ptsname(master_);
        if (name == nullptr)
            Fail("ptsname");
        serialPath_ = name;
        // O_NOCTTY keeps this terminal from becoming the simulator's controlling terminal.
        keptSerial_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (keptSerial_ < 0)
            Fail("open serial side");
        MakeRaw(keptSerial_);
        const int flags = fcntl(master_, F_GETFL);
        if (flags < 0 || fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0 ||
            fcntl(master_, F_SETFD, FD_CLOEXEC) != 0)
            Fail("fcntl");
    } catch (...) {
        // The destructor does not run when the constructor throws, so the descriptors are released
        // here.
        Close();
        throw;
    }
}

int PseudoTerminal::UnreadBySerialSide() const
{
    int unread = 0;
    return keptSerial_ >= 0 && ioctl(keptSerial_, FIONREAD, &unread) == 0 ? unread : 0;
}

std::optional<int> PseudoTerminal::SerialSideBaud() const
{
    return keptSerial_ >= 0 ? TerminalBaud(keptSerial_) : std::nullopt;
}

void PseudoTerminal::Close()
{
    for (int* fd : {&master_, &keptSerial_}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

} // namespace luxsim
