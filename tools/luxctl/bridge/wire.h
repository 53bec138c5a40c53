#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// How the window's bytes cross the connection to the device server: as they
// are (tcp://), or inside Telnet with the serial port's settings beside them
// (rfc2217://). One wire lasts one connection; a fresh connection gets a
// fresh wire.
class Wire {
public:
    virtual ~Wire() = default;

    // What goes first on a fresh connection, the window's port at `baud`.
    virtual std::vector<std::uint8_t> greeting(int baud) = 0;
    // The window's bytes as they go over the connection.
    virtual std::vector<std::uint8_t> outgoing(std::span<const std::uint8_t> bytes) = 0;
    // What arrived: the bytes for the window are appended to `forWindow`, any
    // answer the device server awaits to `answer`.
    virtual void incoming(std::span<const std::uint8_t> received, std::vector<std::uint8_t>& forWindow,
                          std::vector<std::uint8_t>& answer) = 0;
    // Whether the wire tells the device server the window's rate.
    virtual bool carriesBaud() const = 0;
    // What tells the device server that the window now uses `baud`.
    virtual std::vector<std::uint8_t> baudChange(int baud) = 0;
};

// The bytes as they are, and nothing else: RTU over TCP.
std::unique_ptr<Wire> PlainWire();

// Telnet with RFC 2217's COM-PORT-OPTION, which sets the far port's rate.
std::unique_ptr<Wire> TelnetWire();
