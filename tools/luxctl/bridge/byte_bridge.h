#pragma once

#include "luxctl/line/line_address.h"

#include <chrono>

namespace luxsim {
class PseudoTerminal;
}

// Carries every byte between the window's pseudo-terminal and the device
// server at `server` (tcp:// or rfc2217://) until a stop signal comes. The
// connection is tried at once and then once a second for as long as it is
// down, each try given `connectTimeout`; while it is down the window's bytes
// are dropped. Says on stderr when the connection drops and when it is back.
// With rfc2217:// the rate the window sets goes to the device server at each
// connection and whenever it changes. `verbose`: every chunk as hex on stderr,
// and each rate sent.
void CarryBytes(luxsim::PseudoTerminal& terminal, const LineAddress& server, std::chrono::milliseconds connectTimeout,
                bool verbose);

// One line of the bridge's news on stderr: "bridge: `sentence`".
void Say(const QString& sentence);
