/*
 * Runs one request and reply at a time on a serial port: stale input is flushed, the request
 * written, and the reply gathered with ppoll and read until its length, a silence or the deadline
 * ends it. takeLateBytes may empty the input between two exchanges and tells the next one so
 * through drained_. A port that does not open, a rate it refuses, or a failed write or read within
 * an exchange ends in a Failure with kPortFailure.
 */
#include "luxctl/line/serial_line.h"

#include "luxctl/failure.h"
#include "luxctl/line/line_address.h"

#include "protocol/reply_check.h"
#include "serial/line_opening.h"
#include "serial/port_naming.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Whether `device` exists but is no terminal: a folder, a plain file, or a
// device such as /dev/null. Asked only once opening it as a port failed.
bool NoSerialPort(const QString& device)
{
    const QByteArray path = QFile::encodeName(device);
    struct stat status{};
    if (::stat(path.constData(), &status) != 0)
        return false;
    // A terminal is a character device, so anything else is settled here without being opened.
    if (!S_ISCHR(status.st_mode))
        return true;
    // O_NONBLOCK keeps the open from waiting for a modem's carrier, and O_NOCTTY keeps the
    // terminal from becoming the process's controlling one.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A device that cannot be opened may still be a terminal, so false leaves the reason to the
    // port's own refusal.
    if (fd < 0)
        return false;
    const bool terminal = isatty(fd);
    ::close(fd);
    return !terminal;
}

// Why the line would not open, with what to do about it.
QString OpenFailure(const QString& name, const LockedPort& port)
{
    const QString device = LineDevice(name);
    const QString tried = device == name ? name : QStringLiteral("%1 (%2)").arg(name, device);
    // The order decides which reason the user reads: a process holding the line comes first, then
    // a device of the wrong kind, and last the refusal itself.
    if (const std::optional<LineHolder> holder = HolderOfLine(device)) {
        const QString program = holder->program.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holder->program);
        return QStringLiteral("cannot open %1: process %2%3 holds it; close it there and try again.")
            .arg(tried)
            .arg(holder->pid)
            .arg(program);
    }
    if (NoSerialPort(device))
        return QStringLiteral("%1 is not a serial port; give --port a serial device such as /dev/ttyUSB0 or /dev/ttyS0 "
                              "(ls /dev/serial/by-id lists the adapters plugged in), or a port number.")
            .arg(tried);
    switch (port.why()) {
    case LockedPort::Refusal::NoDevice:
        return QStringLiteral("cannot open %1: no such device; check --port (%2).").arg(tried, PortNumberLookup());
    case LockedPort::Refusal::NoPermission:
        return QStringLiteral("cannot open %1: permission denied; add your user to the dialout group "
                              "(sudo usermod -aG dialout $USER) and log in again.")
            .arg(tried);
    default:
        return QStringLiteral("cannot open %1: %2; check the adapter and --port.").arg(tried, port.errorText());
    }
}
} // namespace

QString PortName(const QString& value)
{
    bool isNumber = false;
    const int n = value.toInt(&isNumber);
    // "3" is looked up as port 3; text that is no number, and 0 or a negative number, goes through
    // unchanged.
    return isNumber && n >= 1 ? PortLocation(n, QCoreApplication::applicationDirPath()) : value;
}

SerialLine::SerialLine(const QString& name, int baud, bool verbose) : port_(name, baud), name_(name), verbose_(verbose)
{
    if (!port_.isOpen())
        throw Failure{kPortFailure, OpenFailure(name, port_)};
}

void SerialLine::setBaud(int baud)
{
    if (!port_.setBaud(baud))
        throw Failure{kPortFailure, QStringLiteral("%1 does not take %2 baud; give --baud a rate it takes, such as 9600.")
                                        .arg(name_)
                                        .arg(baud)};
}

void SerialLine::vanished() const
{
    throw Failure{kPortFailure, QStringLiteral("the port %1 vanished; check the cable or adapter.").arg(name_)};
}

Line::Reply SerialLine::exchange(std::span<const std::uint8_t> request, Clock::time_point deadline)
{
    const int fd = port_.fd();
    // Input left unread would be taken for the start of this reply. The flag spares the flush for
    // one exchange only, hence the reset below.
    if (!drained_) // else takeLateBytes has just emptied the input
        tcflush(fd, TCIFLUSH);
    drained_ = false;
    if (verbose_)
        ShowFrame('>', request);
    // A write that takes only part of the request counts as a failure too, since the far end would
    // get a broken frame.
    if (::write(fd, request.data(), request.size()) != ssize_t(request.size()))
        vanished();

    Reply reply;
    const auto silence = modbus::FrameSilence(baud());
    Clock::time_point lastByte{};
    for (;;) {
        if (modbus::EndsAtItsLength(reply.bytes)) {
            reply.whole = true;
            break;
        }
        const bool mayEnd = modbus::MayBeWholeReply(request, reply.bytes);
        // Bytes that may be a whole reply need only one frame silence after the last of them;
        // others wait for the deadline. With a silence of 4 ms, a last byte at 100 ms and a
        // deadline at 500 ms, the wait ends at 104 ms. A further byte at 102 ms moves that to 106
        // ms, or back to 500 ms if the bytes no longer fit a whole reply.
        const Clock::time_point until = mayEnd ? std::min(deadline, lastByte + silence) : deadline;
        const Clock::time_point now = Clock::now();
        if (now >= until) {
            reply.whole = mayEnd;
            break;
        }
        pollfd waiting{fd, POLLIN, 0};
        const timespec wait = Timespec(until - now);
        const int ready = ppoll(&waiting, 1, &wait, nullptr);
        if (ready < 0 && errno == EINTR) {
            reply.interrupted = true;
            break;
        }
        // A wait that ran out goes round again, so that the time check above decides whether the
        // reply is whole.
        if (ready <= 0)
            continue;
        std::uint8_t buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // EAGAIN means there was nothing to read after all. End of file or another error on a port
        // that polled ready means the device is gone.
        if (n <= 0 && !(n < 0 && errno == EAGAIN))
            vanished();
        if (n > 0) {
            reply.bytes.insert(reply.bytes.end(), buffer, buffer + n);
            lastByte = Clock::now();
        }
    }
    if (verbose_)
        ShowFrame('<', reply.bytes, reply.whole);
    return reply;
}

std::vector<std::uint8_t> SerialLine::takeLateBytes()
{
    std::vector<std::uint8_t> late;
    // The count is asked again after each read, as more may have come in meanwhile. drained_ is
    // set only on a count of 0, so a failed ioctl or read leaves the flush to the next exchange.
    for (int waiting = 0; ioctl(port_.fd(), FIONREAD, &waiting) == 0;) {
        if (waiting == 0) {
            drained_ = true;
            break;
        }
        const std::size_t had = late.size();
        late.resize(had + std::size_t(waiting));
        const ssize_t n = ::read(port_.fd(), late.data() + had, std::size_t(waiting));
        // Cuts the vector back to what was really read: with 3 bytes held, 5 waiting and 4 read,
        // it grows to 8 and ends at 7. A failed read counts as 0.
        late.resize(had + std::size_t(std::max<ssize_t>(n, 0)));
        if (n <= 0)
            break;
    }
    if (verbose_ && !late.empty())
        ShowDropped(late, "after the reply");
    return late;
}
