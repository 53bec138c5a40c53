/*
 * Listens on a loopback port and passes incoming 8-byte requests to a callback, on a thread that
 * lives from constructor to destructor. serve() takes one client at a time, and serveConnection()
 * cuts its bytes into requests until the peer goes, the script closes or the server stops. Both
 * wait through readable(), which watches stopping_, the flag the destructor sets from the owner's
 * thread.
 */
#include "scripted_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

void ScriptedServer::Connection::write(const Bytes& bytes) const
{
    if (!closed_)
        ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void ScriptedServer::Connection::pause(int ms) const { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void ScriptedServer::Connection::close() const { closed_ = true; }

ScriptedServer::ScriptedServer(Script script) : script_(std::move(script))
{
    listening_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listening_, 4);
    ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length);
    // The bind asked for port 0, so the system chose one; getsockname() has put the real number
    // into address.
    port_ = ntohs(address.sin_port);
    // Started last, because serve() uses the script and the listening socket at once.
    thread_ = std::thread([this] { serve(); });
}

ScriptedServer::~ScriptedServer()
{
    stopping_ = true;
    // The thread sees the flag within one 20 ms poll; the socket it polls may be closed only after
    // the join.
    thread_.join();
    ::close(listening_);
}

QString ScriptedServer::url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(port_); }

bool ScriptedServer::readable(int fd) const
{
    while (!stopping_) {
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 20) > 0)
            return true;
    }
    return false;
}

void ScriptedServer::serve()
{
    while (readable(listening_)) {
        const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            serveConnection(fd);
            ::close(fd);
        }
    }
}

void ScriptedServer::serveConnection(int fd)
{
    const Connection connection(fd);
    Bytes request;
    while (!connection.closed_ && readable(fd)) {
        std::uint8_t buffer[64];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.insert(request.end(), buffer, buffer + n);
        // TCP keeps no message boundaries: 20 bytes in hand give two script calls and leave 4 for
        // the next recv().
        while (request.size() >= 8 && !connection.closed_) {
            script_(connection, Bytes(request.begin(), request.begin() + 8));
            request.erase(request.begin(), request.begin() + 8);
        }
    }
}
