/*
 * Passes stop signals to the poll loop through a pipe, because a handler may make only
 * async-signal-safe calls such as write.
 */
#include "stop_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace luxsim {

namespace {

int stopWriteFd = -1;

void OnStopSignal(int)
{
    // The write may change errno under the code the signal interrupted.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(stopWriteFd, &byte, 1);
    errno = savedErrno;
}

} // namespace

int InstallStopSignals()
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    for (const int fd : fds) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        // A full pipe must not block the handler; the bytes already in it wake the loop.
        fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    // Set before the handlers are installed, as they write to it.
    stopWriteFd = fds[1];

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    action.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &action, nullptr);
    return fds[0];
}

} // namespace luxsim
