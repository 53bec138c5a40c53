/*
 * Passes a poll's state to the service manager through a table of calls that is loaded only when
 * NOTIFY_SOCKET is set. Without it manager_ stays null, which silences notify() and statusDue(),
 * and nextAlive_ stays at its maximum, so alive() returns early.
 */
#include "luxctl/service_notifier.h"

#include "luxctl/parts/optional_part.h"

namespace {

constexpr std::chrono::seconds kStatusEvery{1};

} // namespace

ServiceNotifier::ServiceNotifier()
{
    if (!qEnvironmentVariableIsSet("NOTIFY_SOCKET"))
        return; // no service manager listens: nothing to load, nothing to say
    manager_ = OptionalPart<ServicePartEntry>(kServicePart, kServicePartEntry, QStringLiteral("the service part"))();
    std::uint64_t watchdog = 0;
    if (manager_->watchdogEnabled(&watchdog) > 0 && watchdog > 0) {
        // The interval is in microseconds: 30,000,000 gives a signal every 15 s. Starting at now
        // makes the first alive() send at once.
        watchdogHalf_ = std::chrono::microseconds(watchdog / 2);
        nextAlive_ = Clock::now();
    }
}

void ServiceNotifier::ready() const { notify("READY=1"); }

void ServiceNotifier::stopping() const { notify("STOPPING=1"); }

void ServiceNotifier::alive()
{
    const Clock::time_point now = Clock::now();
    if (now < nextAlive_)
        return;
    notify("WATCHDOG=1");
    // Counted from now, not from the missed deadline, so a late call is not followed by a burst.
    nextAlive_ = now + watchdogHalf_;
}

bool ServiceNotifier::statusDue() const { return manager_ && Clock::now() >= nextStatus_; }

void ServiceNotifier::status(const QString& text)
{
    nextStatus_ = Clock::now() + kStatusEvery;
    notify(("STATUS=" + text.toUtf8()).constData());
}

void ServiceNotifier::notify(const char* state) const
{
    if (manager_)
        manager_->notify(state);
}
