/*
 * Wakes the event loop through a Linux timerfd: Follow arms it, the notifier reports each expiry,
 * the lambda drains it, and Stop disarms it.
 */
#include "window/measure/tick_waker.h"

#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr long kNsPerSecond = 1'000'000'000;

// 1500 ms, passed as 1,500,000,000 ns, gives 1 s and 500,000,000 ns; timerfd refuses a nanosecond
// part of a whole second or more.
timespec FromNs(std::int64_t ns) { return {time_t(ns / kNsPerSecond), long(ns % kNsPerSecond)}; }

// Has to read the clock the descriptor was created with, since Follow passes an absolute time.
std::int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

} // namespace

TickWaker::TickWaker(QObject* parent)
    : QObject(parent), timerFd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    // Without a descriptor, Follow and Stop return at once and the timer runs unaided.
    if (timerFd_ < 0)
        return;
    notifier_ = new QSocketNotifier(timerFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // Only the wake-up matters; the read re-arms the notifier.
        std::uint64_t expirations = 0;
        [[maybe_unused]] const ssize_t read = ::read(timerFd_, &expirations, sizeof expirations);
    });
}

TickWaker::~TickWaker()
{
    delete notifier_; // before its descriptor closes
    if (timerFd_ >= 0)
        close(timerFd_);
}

void TickWaker::Follow(std::chrono::milliseconds period)
{
    if (timerFd_ < 0 || period.count() <= 0)
        return;
    const std::int64_t periodNs = std::chrono::nanoseconds(period).count();
    itimerspec schedule{};
    schedule.it_interval = FromNs(periodNs);
    // An absolute time, as TFD_TIMER_ABSTIME expects, one period from now.
    schedule.it_value = FromNs(MonotonicNs() + periodNs);
    timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &schedule, nullptr);
}

void TickWaker::Stop()
{
    if (timerFd_ < 0)
        return;
    const itimerspec disarmed{};
    // A zero first expiry disarms a timerfd.
    timerfd_settime(timerFd_, 0, &disarmed, nullptr);
}

#else

TickWaker::TickWaker(QObject* parent) : QObject(parent) {}
TickWaker::~TickWaker() = default;
void TickWaker::Follow(std::chrono::milliseconds) {}
void TickWaker::Stop() {}

#endif
