#pragma once

#include <QString>

#include <cstdint>

// The variables the window's handlers share; all start at zero, false or empty.
struct WindowState {
    std::int16_t CommNum = 0;   // n of the port COMn
    std::int16_t CommRate = 0;  // baud rate
    int HiByte = 0;             // first checksum byte of the last frame
    std::uint8_t LoByte = 0;    // second checksum byte of the last frame
    std::int16_t CmdType = 0;   // kind of request awaiting its reply (see RequestKind)
    std::int16_t ExpectLen = 0; // reply bytes awaited
    std::int16_t ParamIndex = 0; // row of the last parameter read
    std::int32_t RecvCount = 0; // serial events counted
    bool PortOk = false;        // whether the cycle tick may poll
    QString CmdText;            // hex text of the request being sent
};

// Values of CmdType.
namespace RequestKind {
inline constexpr std::int16_t None = 0;
inline constexpr std::int16_t Measurement = 1;
inline constexpr std::int16_t ParameterRead = 2;
inline constexpr std::int16_t ParameterWrite = 3;
inline constexpr std::int16_t Address = 5;
} // namespace RequestKind
