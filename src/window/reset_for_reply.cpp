/*
 * Empties and quiets the serial control before SendRead arms its threshold.
 */
#include "window/reset_for_reply.h"

#include "serial/mscomm.h"

namespace modbus {

void ResetForReply(MSComm& comm)
{
    comm.setInBufferCount(0);
    comm.setInputLen(0);
    comm.setInputMode(1);
    comm.setRThreshold(0);
}

} // namespace modbus
