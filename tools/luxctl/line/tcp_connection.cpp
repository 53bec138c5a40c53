/*
 * Looks up a host, tries its addresses in turn under one deadline and keeps the first socket that
 * connects. That socket is non-blocking, so the waiting is done in poll calls: send waits for
 * room, receive waits until the caller's time, and takeWaiting returns at once. A failed send, or
 * a read that finds the peer has closed, goes through lost() and throws.
 */
#include "luxctl/line/tcp_connection.h"

#include "luxctl/failure.h"
#include "luxctl/line/line.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Keepalive probes after 20 s of quiet, every 5 s, 4 unanswered: gone in 40 s.
constexpr int kKeepIdleSeconds = 20;
constexpr int kKeepIntervalSeconds = 5;
constexpr int kKeepProbes = 4;

// The C library's words for an error, as the middle of a sentence: "connection refused".
QString InSentence(const char* words)
{
    QString text = QString::fromLocal8Bit(words);
    // An empty string has no first character to change.
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

QString ErrorText(int code) { return InSentence(std::strerror(code)); }

void SetOption(int fd, int level, int name, int value) { setsockopt(fd, level, name, &value, sizeof value); }

// Waits until a non-blocking connect ends: 0, or the error it ended with.
int ConnectWithin(int fd, const addrinfo& address, TcpConnection::Clock::time_point deadline)
{
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return 0;
    // EINPROGRESS is how a non-blocking connect says it is under way; any other error is final for
    // this address.
    if (errno != EINPROGRESS)
        return errno;
    for (;;) {
        pollfd waiting{fd, POLLOUT, 0};
        const timespec wait = Timespec(deadline - TcpConnection::Clock::now());
        const int ready = ppoll(&waiting, 1, &wait, nullptr);
        if (ready == 0)
            return ETIMEDOUT;
        // The wait is not resumed after a signal, so that a stop request need not sit out the
        // timeout on this address.
        if (ready < 0 && errno == EINTR)
            return EINTR;
        if (ready > 0)
            break;
    }
    // Being writable says only that the connect has ended. SO_ERROR says how: 0 for a connection,
    // else an error such as ECONNREFUSED.
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    return error;
}

} // namespace

TcpConnection::TcpConnection(const LineAddress& address, std::chrono::milliseconds timeout) : peer_(address.text())
{
    // Taken before the lookup and shared by all the addresses: with 1000 ms, of which the lookup
    // and the first address use 700, the second has 300 left.
    const Clock::time_point deadline = Clock::now() + timeout;
    addrinfo hints{};
    // Both IPv4 and IPv6 addresses are wanted; the socket type keeps the list from repeating each
    // address for datagram and raw sockets.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(address.port);
    if (const int code = getaddrinfo(address.host.toUtf8().constData(), service.constData(), &hints, &found); code != 0)
        throw Failure{kPortFailure, QStringLiteral("cannot find the host %1 (%2); check the name in --port.")
                                        .arg(peer_, InSentence(gai_strerror(code)))};
    // Holds the failure of the address tried last, which is the one reported when none connects.
    int error = 0;
    for (const addrinfo* address = found; address && fd_ < 0; address = address->ai_next) {
        const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                address->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        error = ConnectWithin(fd, *address, deadline);
        if (error == 0)
            fd_ = fd;
        else
            ::close(fd);
    }
    freeaddrinfo(found);
    if (fd_ < 0) {
        const QString why = error == ETIMEDOUT ? QStringLiteral("no answer within %1 ms").arg(timeout.count())
                                               : ErrorText(error);
        throw Failure{kPortFailure, QStringLiteral("cannot connect to %1: %2; check that the device server is on "
                                                   "and listens there.")
                                        .arg(peer_, why)};
    }
    // Without this, a small request could be held back until the peer has acknowledged the one
    // before, which would spoil the timing of an exchange.
    SetOption(fd_, IPPROTO_TCP, TCP_NODELAY, 1);
    SetOption(fd_, SOL_SOCKET, SO_KEEPALIVE, 1);
    SetOption(fd_, IPPROTO_TCP, TCP_KEEPIDLE, kKeepIdleSeconds);
    SetOption(fd_, IPPROTO_TCP, TCP_KEEPINTVL, kKeepIntervalSeconds);
    SetOption(fd_, IPPROTO_TCP, TCP_KEEPCNT, kKeepProbes);
}

TcpConnection::~TcpConnection()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void TcpConnection::lost() const
{
    throw Failure{kPortFailure, QStringLiteral("the connection to %1 was lost; check the device server and the "
                                               "network.")
                                    .arg(peer_)};
}

void TcpConnection::send(std::span<const std::uint8_t> bytes)
{
    // The kernel may take only part of the bytes: if 5 of 8 are sent, the span shrinks to the
    // remaining 3 and the loop goes on.
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error, and so into
        // lost(), where SIGPIPE would by default end the process.
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // The send buffer is full. The poll also wakes when the connection fails, and the next
        // send then reports the error.
        if (sent < 0 && errno == EAGAIN) {
            pollfd waiting{fd_, POLLOUT, 0};
            ::poll(&waiting, 1, -1);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            lost();
        bytes = bytes.subspan(std::size_t(sent));
    }
}

TcpConnection::Received TcpConnection::receive(std::vector<std::uint8_t>& into, Clock::time_point until)
{
    for (;;) {
        pollfd waiting{fd_, POLLIN, 0};
        const timespec wait = Timespec(until - Clock::now());
        const int ready = ppoll(&waiting, 1, &wait, nullptr);
        // Handed to the caller instead of retried, so that a signal can end an exchange before its
        // deadline.
        if (ready < 0 && errno == EINTR)
            return Received::Interrupted;
        if (ready == 0)
            return Received::Deadline;
        if (ready < 0)
            continue;
        std::uint8_t buffer[512];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // The socket can poll ready and still have nothing to give; the loop then waits again for
        // the time that remains.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0) // 0: the peer closed
            lost();
        // One call brings at most 512 bytes and may end anywhere in a reply, so callers loop until
        // they have what they need.
        into.insert(into.end(), buffer, buffer + n);
        return Received::Bytes;
    }
}

std::vector<std::uint8_t> TcpConnection::takeWaiting()
{
    std::vector<std::uint8_t> waiting;
    std::uint8_t buffer[512];
    for (;;) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0)
            lost();
        // EAGAIN, the usual case, means that nothing more waits. Other errors end the taking too,
        // without a throw, and what was read so far is returned.
        if (n < 0)
            return waiting;
        waiting.insert(waiting.end(), buffer, buffer + n);
    }
}
