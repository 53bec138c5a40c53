// A Modbus-RTU slave built on libmodbus, for checking the window's frames
// against a stack written elsewhere. Usage: rtu_slave DEVICE
//
// It answers at address 1 with holding registers 0 to 0x0B00: register 0
// holds 4321, registers 1 to 5 the sensor's default parameters. It prints
// "ready" once it listens, and after each write "REGISTER=VALUE" as its map
// holds it then. libmodbus drops frames with a bad CRC, so a frame of ours
// that it answers was correct RTU. Runs until killed or the line goes.
#include <modbus.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace {

constexpr int kRegisterCount = 0x0B01;
constexpr std::uint16_t kRegisters[] = {4321, 10000, 500, 700, 4000, 65535};
constexpr std::uint8_t kWriteSingleRegister = 6;

} // namespace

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
    modbus_mapping_t* map = modbus_mapping_new(0, 0, kRegisterCount, 0);
    if (map == nullptr) {
        std::fprintf(stderr, "rtu_slave: %s\n", modbus_strerror(errno));
        return 1;
    }
    for (std::size_t i = 0; i < std::size(kRegisters); ++i)
        map->tab_registers[i] = kRegisters[i];
    std::printf("ready\n");
    std::fflush(stdout);

    std::uint8_t request[MODBUS_RTU_MAX_ADU_LENGTH];
    for (;;) {
        const int length = modbus_receive(ctx, request);
        if (length == 0)
            continue; // for another station
        if (length < 0) {
            if (errno == EMBBADCRC || errno == EMBBADDATA || errno == ETIMEDOUT)
                continue; // a spoilt frame: dropped, as on a real bus
            break;
        }
        if (modbus_reply(ctx, request, length, map) < 0)
            break;
        const int reg = request[2] << 8 | request[3];
        if (request[1] == kWriteSingleRegister && reg < kRegisterCount) {
            std::printf("%d=%d\n", reg, map->tab_registers[reg]);
            std::fflush(stdout);
        }
    }
    std::fprintf(stderr, "rtu_slave: %s\n", modbus_strerror(errno));
    modbus_mapping_free(map);
    modbus_close(ctx);
    modbus_free(ctx);
    return 1;
}
