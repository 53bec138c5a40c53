#include "loopback.h"

#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool BindsOnLoopback(quint16 port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(port);
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return bound;
}

} // namespace

// Drawn at random from below the kernel's ephemeral range (32768 and up on
// Linux), not asked of the kernel: a port the kernel hands out for the asking
// is one it may hand the next moment to any connection the suite makes, and
// a server started on it after that fails with "Address already in use".
quint16 FreeLoopbackPort()
{
    constexpr quint16 kLowest = 20000;
    constexpr quint16 kEphemeral = 32768;
    for (;;) {
        const auto port = quint16(QRandomGenerator::system()->bounded(kLowest, kEphemeral));
        if (BindsOnLoopback(port))
            return port;
    }
}

int ConnectToLoopback(quint16 port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(port);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return socket;
    ::close(socket);
    return -1;
}

bool AcceptsOnLoopback(quint16 port)
{
    const int socket = ConnectToLoopback(port);
    if (socket >= 0)
        ::close(socket);
    return socket >= 0;
}
