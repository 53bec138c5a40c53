#pragma once

// The runs on an X server of the benchmark's own, where the window is
// measured beside the programs an operator might pick instead: the serial
// terminals CuteCom and GtkTerm, an empty window, and a plain Qt window with
// the same controls.

#include "runs.h"
#include "serial_terminals.h"
#include "x_screen.h"

#include <map>
#include <string>
#include <vector>

namespace bench {

// What every program shown on the screen gets: the display, the xcb platform
// for Qt, and a home of its own for the terminals' configuration files.
std::vector<std::string> XEnvironment(const Workspace& workspace, const XScreen& screen);

struct SettledStartups {
    std::vector<std::string> order;                // the programs, as launched
    std::map<std::string, std::vector<double>> ms; // launch to the frame settled, by program
    std::map<std::string, std::vector<double>> rssKb;
};

// The names the start-up runs give the programs besides the terminals'.
inline const std::string kTheWindow = "the window";
inline const std::string kEmptyWindow = "empty window";
inline const std::string kPlainWindow = "plain window";
inline const std::string kTextFloor = "texts alone";

// Launches of each program, taking turns, after one unmeasured launch of
// each (GtkTerm first: the first GTK program on a fresh server probes OpenGL
// and leaves the answer on the root window). The empty window has the size
// given, the tool's.
SettledStartups SettledStartupsUnderX(const Workspace& workspace, const Programs& programs, XScreen& screen,
                                      int launches, int width, int height);

struct HexStreamRun {
    double cpuPerReplyMs = 0;        // user + system, idle time included
    double xServerCpuPerReplyMs = 0; // the X server's over the same time
    int replies = 0;
    int unread = 0;      // bytes the terminal left on the line
    std::string picture; // what it showed at the end, as a file here; empty if none
};

// A serial terminal in its hex display, fed a 7-byte reply every 50 ms over
// a pseudo-terminal for that long.
HexStreamRun HexStream(const Workspace& workspace, const Programs& programs, XScreen& screen,
                       const SerialTerminal& terminal, int seconds);

} // namespace bench
