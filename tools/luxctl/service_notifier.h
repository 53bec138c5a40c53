#pragma once

#include "luxctl/service_part.h"

#include <QString>

#include <chrono>

// What a poll run as a systemd service (Type=notify) tells the service
// manager: that it is ready, that its loop is alive (for WatchdogSec, so a
// hung poller is restarted), a status line for `systemctl status`, and that
// it is stopping. Outside systemd every call does nothing, and the service
// part that speaks to systemd is not even loaded.
class ServiceNotifier {
public:
    using Clock = std::chrono::steady_clock;

    ServiceNotifier();

    void ready() const;
    void stopping() const;

    // Pets the watchdog when half its interval has passed since the last time.
    void alive();
    // When alive() must be called next; far in the future without a watchdog.
    Clock::time_point nextAlive() const { return nextAlive_; }

    // Whether a status is due: under a service manager, once a second.
    bool statusDue() const;
    // STATUS=, to be sent when statusDue().
    void status(const QString& text);

private:
    void notify(const char* state) const;

    const ServiceManagerCalls* manager_ = nullptr; // while a service manager listens
    std::chrono::microseconds watchdogHalf_{};
    Clock::time_point nextAlive_ = Clock::time_point::max();
    Clock::time_point nextStatus_{};
};
