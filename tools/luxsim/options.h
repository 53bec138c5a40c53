#pragma once

#include "luxsim/faults.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace luxsim {

// Where --listen serves the sensors: RTU frames over a TCP stream, or Modbus TCP.
struct ListenAddress {
    enum class Wire { Rtu, ModbusTcp };
    Wire wire = Wire::Rtu;
    std::string host; // a name or an address, an IPv6 one without its brackets
    int port = 0;     // 0: a free port the system picks
};

// "tcp://HOST:PORT" or "modbus-tcp://HOST[:PORT]" (port 502 unless given);
// nothing for any other text.
std::optional<ListenAddress> ParseListenAddress(std::string_view url);

struct Options {
    std::vector<int> addresses;    // a sensor on the line for each; none given: one at address 1
    std::uint32_t seed = 1;
    std::string link;              // a symbolic link to make to the serial line; empty: none
    std::optional<int> baud;       // unset: from the comm.set beside the link, else 9600
    int latencyMs = 0;
    FaultPlan faults;
    std::string requestLog;        // a file to append the accepted requests to; empty: none
    std::optional<ListenAddress> listen; // unset: on a pseudo-terminal
    bool listenAny = false;        // --listen may take an address other than a loopback one
    bool verbose = false;
    bool help = false;
};

// The command line without the program name; an error text when it is wrong.
std::variant<Options, std::string> ParseOptions(std::span<const std::string_view> arguments);

// The baud to emulate when none is asked for: the one in the settings file
// beside the link (0 there meaning 9600), else 9600.
int DefaultBaud(std::optional<std::string_view> commSetContents);

std::string_view HelpText();

} // namespace luxsim
