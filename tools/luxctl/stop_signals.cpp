#include "luxctl/stop_signals.h"

#include <csignal>
#include <ctime>
#include <pthread.h>

namespace {

volatile std::sig_atomic_t stopped = 0;

void OnStop(int) { stopped = 1; }

sigset_t HangUpSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGHUP);
    return set;
}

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

void HoldHangUps()
{
    const sigset_t set = HangUpSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool HangUpAsked()
{
    const sigset_t set = HangUpSet();
    const timespec noWait{};
    return sigtimedwait(&set, nullptr, &noWait) == SIGHUP;
}
