/*
 * Serves one TCP client at a time from a listening socket that stays open for the next. Read
 * accepts a client while there is none and otherwise receives from it; Read, Write and HangUp all
 * let go of a client through DropClient. Each connection and each drop raises farSide_, which is
 * how the simulator learns that its pending bytes belong to someone who has gone. Both sockets are
 * non-blocking, so a call with nothing to do returns 0 and leaves the waiting to the poll loop.
 */
#include "tcp_end.h"

#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <linux/sockios.h>

namespace luxsim {

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

bool IsLoopback(const sockaddr* address)
{
    if (address->sa_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
    const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    // An IPv4 address mapped into IPv6 keeps its first byte at index 12, as in ::ffff:127.0.0.1.
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

// "scheme://host:port" of the bound socket, an IPv6 host in brackets.
std::string UrlOf(int fd, ListenAddress::Wire wire)
{
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // Asked of the socket rather than taken from the options, so that port 0 shows up as the port
    // the system picked.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
        Fail("getsockname");
    char host[NI_MAXHOST];
    char port[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&bound), length, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        Fail("getnameinfo");
    const bool v6 = bound.ss_family == AF_INET6;
    std::string url = wire == ListenAddress::Wire::ModbusTcp ? "modbus-tcp://" : "tcp://";
    url.append(v6 ? "[" : "").append(host).append(v6 ? "]:" : ":").append(port);
    return url;
}

} // namespace

TcpEnd::TcpEnd(const ListenAddress& address, bool anyAddress)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(address.port);
    if (const int code = getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found); code != 0)
        throw std::runtime_error("cannot listen on " + address.host + ": " + gai_strerror(code));
    // Only the first address the name resolves to is checked and bound.
    const addrinfo& first = *found;
    try {
        // Checked before the socket exists, so a refused address is never bound, even briefly.
        if (!anyAddress && !IsLoopback(first.ai_addr))
            throw RefusedAddress(address.host + " is not a loopback address; give --listen-any to serve the network");
        listener_ = socket(first.ai_family, first.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, first.ai_protocol);
        if (listener_ < 0)
            Fail("socket");
        const int on = 1;
        // Lets a restarted simulator bind the port while old connections on it are still in
        // TIME_WAIT.
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(listener_, first.ai_addr, first.ai_addrlen) != 0)
            Fail("listen on " + address.host + ":" + port);
        if (listen(listener_, 4) != 0)
            Fail("listen");
        url_ = UrlOf(listener_, address.wire);
    } catch (...) {
        freeaddrinfo(found);
        if (listener_ >= 0)
            close(listener_);
        throw;
    }
    freeaddrinfo(found);
}

TcpEnd::~TcpEnd()
{
    DropClient();
    close(listener_);
}

std::size_t TcpEnd::Read(std::span<std::uint8_t> buffer)
{
    if (client_ < 0) {
        client_ = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // These errors mean that there is no connection to take after all; the loop simply waits
        // for the next.
        if (client_ < 0 && errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
            Fail("accept");
        if (client_ >= 0) {
            const int on = 1;
            // Sends each reply at once; otherwise small writes could be held back and spoil the
            // emulated timing.
            setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            ++farSide_;
        }
        // No bytes yet: what the new client sent is left for the next call.
        return 0;
    }
    const ssize_t count = recv(client_, buffer.data(), buffer.size(), 0);
    if (count > 0)
        return static_cast<std::size_t>(count);
    if (count < 0 && (errno == EAGAIN || errno == EINTR))
        return 0;
    DropClient(); // closed, or reset
    return 0;
}

std::size_t TcpEnd::Write(std::span<const std::uint8_t> bytes)
{
    // Reporting everything as written empties the simulator's outgoing bytes, which would
    // otherwise keep it polling for room.
    if (client_ < 0)
        return bytes.size();
    // A send may take only part of the bytes; the caller keeps the rest for its next pass.
    const ssize_t sent = send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent >= 0)
        return static_cast<std::size_t>(sent);
    if (errno == EAGAIN || errno == EINTR)
        return 0;
    DropClient();
    return bytes.size();
}

int TcpEnd::Unread() const
{
    int unsent = 0;
    // Counts the bytes the far side's TCP has not yet acknowledged. Without a client the answer is
    // 0, so a pending hang-up does not wait.
    return client_ >= 0 && ioctl(client_, SIOCOUTQ, &unsent) == 0 ? unsent : 0;
}

bool TcpEnd::HangUp()
{
    DropClient();
    // The listener is still open, so the simulator runs on and another client can connect.
    return true;
}

void TcpEnd::DropClient()
{
    if (client_ < 0)
        return;
    close(client_);
    client_ = -1;
    ++farSide_;
}

} // namespace luxsim
