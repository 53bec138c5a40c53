#pragma once

namespace luxsim {

// Turns SIGINT, SIGTERM and SIGHUP into a readable byte on the returned
// descriptor, so the poll loop ends in order and removes its link. SIGPIPE
// is ignored. Throws std::system_error.
int InstallStopSignals();

} // namespace luxsim
