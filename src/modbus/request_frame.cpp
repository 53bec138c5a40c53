/*
 * Fills bytes 6 and 7 with the CRC of bytes 0 to 5.
 */
#include "modbus/request_frame.h"

#include "modbus/crc16.h"

namespace modbus {

void CompleteFrame(Frame& frame)
{
    const Checksum sum = Crc16(frame, kLastPayloadIndex);
    frame[6] = sum.HiByte;
    frame[7] = sum.LoByte;
}

} // namespace modbus
