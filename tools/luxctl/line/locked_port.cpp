/*
 * Takes a serial device for this process alone and sets it to raw 8N1. The constructor goes
 * through the lock file, the open, the exclusive flag and the settings in that order, and the
 * first step to fail ends in refuse, which undoes the earlier ones. Failures are kept as a reason
 * and a text instead of thrown, so the caller must check isOpen before using fd.
 */
#include "luxctl/line/locked_port.h"

#include "serial/line_opening.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <sys/ioctl.h>
#ifdef __linux__
// termios2 carries the rate as a number, any rate (14400 has no B constant
// here); its header clashes with <termios.h>, which Linux therefore does without.
#include <asm/termbits.h>
#else
// Elsewhere (macOS, the BSDs) speed_t is the rate itself, any rate.
#include <termios.h>
#endif

LockedPort::LockedPort(const QString& name, int baud)
{
    const QString device = LineDevice(name);
    const QString lockPath = LineLockPath(device);
    // Without a lock path the port is still opened, guarded by the exclusive flag alone.
    if (!lockPath.isEmpty()) {
        lock_ = std::make_unique<QLockFile>(lockPath);
        if (!lock_->tryLock()) {
            lock_.reset();
            refuse(Refusal::Held, EBUSY);
            return;
        }
    }
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming the controlling terminal.
    fd_ = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        refuse(errno == ENOENT || errno == ENODEV || errno == ENXIO ? Refusal::NoDevice
               : errno == EACCES                                  ? Refusal::NoPermission
                                                                  : Refusal::Other,
               errno);
        return;
    }
    if (ioctl(fd_, TIOCEXCL) != 0) {
        refuse(errno == EBUSY ? Refusal::Held : Refusal::Other, errno);
        return;
    }
    if (!setBaud(baud))
        refuse(Refusal::Other, errno);
}

// The body closes the device before the members go, so the lock file is released last.
LockedPort::~LockedPort()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool LockedPort::setBaud(int baud)
{
#ifdef __linux__
    termios2 settings{};
    if (ioctl(fd_, TCGETS2, &settings) != 0)
        return false;
#else
    termios settings{};
    if (tcgetattr(fd_, &settings) != 0)
        return false;
#endif
    // Raw bytes, 8N1, no flow control, reads that never block.
    settings.c_iflag = IGNPAR;
    settings.c_oflag = 0;
    settings.c_lflag = 0;
    // CLOCAL ignores the modem lines, so a three-wire adapter works.
    settings.c_cflag = CS8 | CREAD | CLOCAL;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
#ifdef __linux__
    // The plain assignment above cleared the old rate bits, so BOTHER stands alone and the rate is
    // read from the speed fields.
    settings.c_cflag |= BOTHER;
    settings.c_ispeed = settings.c_ospeed = speed_t(baud);
    if (ioctl(fd_, TCSETS2, &settings) != 0)
        return false;
#else
    if (cfsetspeed(&settings, speed_t(baud)) != 0 || tcsetattr(fd_, TCSANOW, &settings) != 0)
        return false;
#endif
    // Reached on success alone: after a refused rate, baud() still gives the former one.
    baud_ = baud;
    return true;
}

void LockedPort::refuse(Refusal why, int error)
{
    why_ = why;
    errorText_ = QString::fromLocal8Bit(std::strerror(error));
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    lock_.reset();
}
