// A Modbus-RTU slave built on libmodbus, for checking the window's frames
// against a stack written elsewhere. Usage: rtu_slave DEVICE
//
// It answers at address 1 with the registers of slave_loop.h. It prints
// "ready" once it listens, and after each write "REGISTER=VALUE" as its map
// holds it then. libmodbus drops frames with a bad CRC, so a frame of ours
// that it answers was correct RTU. Runs until killed or the line goes.
#include "slave_loop.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rtu_slave DEVICE\n");
        return 2;
    }
    modbus_t* ctx = modbus_new_rtu(argv[1], 9600, 'N', 8, 1);
    if (ctx == nullptr || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "rtu_slave: %s: %s\n", argv[1], modbus_strerror(errno));
        return 1;
    }
    modbus_mapping_t* map = slave::SensorMap("rtu_slave");
    if (map == nullptr)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);

    slave::Serve(ctx, map);
    std::fprintf(stderr, "rtu_slave: %s\n", modbus_strerror(errno));
    modbus_mapping_free(map);
    modbus_close(ctx);
    modbus_free(ctx);
    return 1;
}
