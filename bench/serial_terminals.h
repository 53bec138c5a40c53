#pragma once

#include <string>
#include <vector>

namespace bench {

// The serial terminals an operator might use instead of the window (the
// Debian packages cutecom and gtkterm): how each starts on a port, and the
// clicks that make it show what arrives as hex. Neither takes its hex display
// from its configuration file or its command line.
struct SerialTerminal {
    struct Click {
        int x, y; // in the terminal's window, as it opens under Xvfb
        const char* what;
    };
    const char* name;
    std::vector<std::string> command; // "{port}" stands for the serial port
    const char* configFile;           // under HOME
    const char* config;               // its text; "{port}" as above
    std::vector<Click> toHexStream;   // open the port if it opens none at start-up, then the hex display
};

const std::vector<SerialTerminal>& SerialTerminals();

// text with every "{port}" replaced.
std::string WithPort(std::string text, const std::string& port);

} // namespace bench
