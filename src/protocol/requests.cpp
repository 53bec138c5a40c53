/*
 * Builds the 8-byte request frames. The builders choose station, function and two 16-bit fields,
 * Request splits the fields into bytes, and Completed adds the CRC as the last step.
 */
#include "protocol/requests.h"

#include "protocol/crc16.h"

namespace modbus {
namespace {

Frame Request(std::uint8_t station, std::uint8_t function, std::uint16_t first, std::uint16_t second)
{
    // Only six bytes are given; the remaining two start as 0 until Completed fills them.
    return Completed({station,
                      function,
                      static_cast<std::uint8_t>(first >> 8),
                      static_cast<std::uint8_t>(first & 0xFF),
                      static_cast<std::uint8_t>(second >> 8),
                      static_cast<std::uint8_t>(second & 0xFF)});
}

} // namespace

Frame Completed(Frame frame)
{
    const Checksum sum = Crc16(frame, kLastPayloadIndex);
    frame[6] = sum.HiByte;
    frame[7] = sum.LoByte;
    return frame;
}

Frame ReadRequest(std::uint8_t station, std::uint8_t function, std::uint16_t start, std::uint16_t count)
{
    return Request(station, function, start, count);
}

Frame ParameterWriteRequest(std::uint8_t station, int row, std::uint16_t value)
{
    // Rows lie in consecutive registers: row 2 goes to 0x0A03.
    return Request(station, kWriteSingleRegister, static_cast<std::uint16_t>(kParameterWriteRegister + row), value);
}

Frame AddressReadRequest()
{
    // The sensor's own request: register 0x0200, one register, function 0x25.
    return Request(kAddressReadStation, kAddressReadFunction, 0x0200, 1);
}

Frame AddressChangeRequest(std::uint8_t station, std::uint8_t newStation)
{
    // The address widens to 16 bits, so byte 4 is 0 and byte 5 holds the new address, where
    // CheckReply looks for it.
    return Request(station, kWriteSingleRegister, kAddressRegister, newStation);
}

} // namespace modbus
