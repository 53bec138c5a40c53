#pragma once

// The window with COM3 open on a pseudo-terminal whose far side the test
// plays, as after a start-up with comm.set "3,9600".
#include "pty_pair.h"
#include "window_harness.h"

#include "protocol/crc16.h"

#include <memory>

struct OpenWindow {
    ProgramDir dir;
    PtyPair pty;
    std::unique_ptr<frmMain> window;

    explicit OpenWindow(bool linked = true)
    {
        if (linked)
            pty.link(dir.path(), 3);
        dir.writeCommSet("3,9600\r\n");
        window = std::make_unique<frmMain>(dir.path());
    }
    frmMain& operator*() { return *window; }
};

// A request's first six bytes completed with their CRC, low byte first.
inline QByteArray WithCrc(const QByteArray& payload)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(payload.constData());
    const std::uint16_t crc = modbus::Crc16Register({bytes, std::size_t(payload.size())});
    return payload + char(crc & 0xFF) + char(crc >> 8);
}

// The request text the operator sees for a frame: each byte and one blank.
inline QString CommandTextOf(const QByteArray& frame) { return QString(frame.toHex(' ').toUpper() + ' '); }
