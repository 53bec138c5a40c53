#pragma once

class MSComm;

namespace modbus {

// What every request does to the serial control before it fills its frame:
// drop waiting input, take every byte as binary, no receive events until the
// request sets its own threshold.
void ResetForReply(MSComm& comm);

} // namespace modbus
