/*
 * On Linux, one mask of three signals is first blocked and then read through a signalfd inside the
 * event loop, so the quit runs as ordinary code rather than in a signal handler; elsewhere both
 * functions do nothing.
 */
#include "window/stop_signals.h"

#include <QCoreApplication>

#ifdef Q_OS_LINUX
#include <QSocketNotifier>

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t StopSignals()
{
    sigset_t mask;
    sigemptyset(&mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&mask, signal);
    return mask;
}

} // namespace

void BlockStopSignals()
{
    const sigset_t mask = StopSignals();
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);
}

void QuitOnStopSignals(QObject* application)
{
    const sigset_t mask = StopSignals();
    const int fd = signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) {
        pthread_sigmask(SIG_UNBLOCK, &mask, nullptr); // they kill again, as before
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, application);
    QObject::connect(notifier, &QSocketNotifier::activated, application, [fd] {
        signalfd_siginfo info;
        // Drains the non-blocking descriptor, because the notifier would fire again while signals
        // stay queued.
        while (read(fd, &info, sizeof info) == sizeof info) {
        }
        QCoreApplication::quit();
    });
}
#else
void BlockStopSignals() {}
void QuitOnStopSignals(QObject*) {}
#endif
