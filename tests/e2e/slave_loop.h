#pragma once

// What the libmodbus slaves share, whatever line they serve: holding
// registers 0 to 0x0B00 with register 0 at 4321 and registers 1 to 5 at the
// sensor's default parameters, and the loop that answers requests, printing
// "REGISTER=VALUE" as the map holds it after each write.
#include <modbus.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace slave {

constexpr int kRegisterCount = 0x0B01;
constexpr std::uint16_t kRegisters[] = {4321, 10000, 500, 700, 4000, 65535};
constexpr std::uint8_t kWriteSingleRegister = 6;

// The map, or nullptr after saying why.
inline modbus_mapping_t* SensorMap(const char* program)
{
    modbus_mapping_t* map = modbus_mapping_new(0, 0, kRegisterCount, 0);
    if (map == nullptr) {
        std::fprintf(stderr, "%s: %s\n", program, modbus_strerror(errno));
        return nullptr;
    }
    for (std::size_t i = 0; i < std::size(kRegisters); ++i)
        map->tab_registers[i] = kRegisters[i];
    return map;
}

// Answers until the line or the connection goes; errno then says why.
inline void Serve(modbus_t* ctx, modbus_mapping_t* map)
{
    const int header = modbus_get_header_length(ctx); // the station, or the MBAP header
    std::uint8_t request[MODBUS_MAX_ADU_LENGTH];
    for (;;) {
        const int length = modbus_receive(ctx, request);
        if (length == 0)
            continue; // for another station
        if (length < 0) {
            if (errno == EMBBADCRC || errno == EMBBADDATA || errno == ETIMEDOUT)
                continue; // a spoilt frame: dropped, as on a real bus
            return;
        }
        if (modbus_reply(ctx, request, length, map) < 0)
            return;
        const int reg = request[header + 1] << 8 | request[header + 2];
        if (request[header] == kWriteSingleRegister && reg < kRegisterCount) {
            std::printf("%d=%d\n", reg, map->tab_registers[reg]);
            std::fflush(stdout);
        }
    }
}

} // namespace slave
