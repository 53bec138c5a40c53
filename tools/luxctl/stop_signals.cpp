/*
 * Records SIGINT and SIGTERM in a flag that the program polls; the handler only stores to a
 * volatile sig_atomic_t, which a signal handler may do.
 */
#include "luxctl/stop_signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t stopped = 0;

void OnStop(int) { stopped = 1; }

} // namespace

void InstallStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopAsked() { return stopped != 0; }

void ForgetStop() { stopped = 0; }
