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

struct Options {
    std::vector<int> addresses;    // a sensor on the line for each; none given: one at address 1
    std::uint32_t seed = 1;
    std::string link;              // a symbolic link to make to the serial line; empty: none
    std::optional<int> baud;       // unset: from the comm.set beside the link, else 9600
    int latencyMs = 0;
    FaultPlan faults;
    std::string requestLog;        // a file to append the accepted requests to; empty: none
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
