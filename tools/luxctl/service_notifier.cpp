#include "luxctl/service_notifier.h"

#include <systemd/sd-daemon.h>

namespace {

constexpr std::chrono::seconds kStatusEvery{1};

} // namespace

ServiceNotifier::ServiceNotifier() : managed_(qEnvironmentVariableIsSet("NOTIFY_SOCKET"))
{
    std::uint64_t watchdog = 0;
    if (sd_watchdog_enabled(0, &watchdog) > 0 && watchdog > 0) {
        watchdogHalf_ = std::chrono::microseconds(watchdog / 2);
        nextAlive_ = Clock::now();
    }
}

void ServiceNotifier::ready() const { sd_notify(0, "READY=1"); }

void ServiceNotifier::stopping() const { sd_notify(0, "STOPPING=1"); }

void ServiceNotifier::alive()
{
    const Clock::time_point now = Clock::now();
    if (now < nextAlive_)
        return;
    sd_notify(0, "WATCHDOG=1");
    nextAlive_ = now + watchdogHalf_;
}

bool ServiceNotifier::statusDue() const { return managed_ && Clock::now() >= nextStatus_; }

void ServiceNotifier::status(const QString& text)
{
    nextStatus_ = Clock::now() + kStatusEvery;
    sd_notify(0, ("STATUS=" + text.toUtf8()).constData());
}
