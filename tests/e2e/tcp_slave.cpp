// A Modbus TCP server built on libmodbus, for checking luxctl's Modbus TCP
// frames against a stack written elsewhere. Usage: tcp_slave
//
// It listens on a free port of 127.0.0.1 and prints "ready PORT", then
// serves one connection after another with the registers of slave_loop.h,
// printing "REGISTER=VALUE" after each write. Runs until killed.
#include "slave_loop.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int main()
{
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", 0);
    const int listener = ctx == nullptr ? -1 : modbus_tcp_listen(ctx, 1);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (listener < 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        std::fprintf(stderr, "tcp_slave: %s\n", modbus_strerror(errno));
        return 1;
    }
    modbus_mapping_t* map = slave::SensorMap("tcp_slave");
    if (map == nullptr)
        return 1;
    std::printf("ready %d\n", ntohs(bound.sin_port));
    std::fflush(stdout);

    int server = listener;
    while (modbus_tcp_accept(ctx, &server) >= 0) {
        slave::Serve(ctx, map); // until the client goes
        modbus_close(ctx);
    }
    std::fprintf(stderr, "tcp_slave: %s\n", modbus_strerror(errno));
    modbus_mapping_free(map);
    close(listener);
    modbus_free(ctx);
    return 1;
}
