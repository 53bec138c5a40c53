/*
 * Holds a line by owning the opener as well as the open line, so an outage is simply an empty
 * pointer. The caller reports a failure once through lost, then keeps calling reopenIfDue until it
 * returns true.
 */
#include "luxctl/line/kept_line.h"

#include <cstdio>

namespace {

constexpr std::chrono::seconds kRetryEvery{1};

} // namespace

KeptLine::KeptLine(Opener open) : open_(std::move(open)), line_(open_()) {}

void KeptLine::lost(const Failure& why)
{
    // A second report during the same outage changes nothing, so the count and the start time stay
    // right.
    if (!line_)
        return;
    line_.reset();
    ++outages_;
    downAt_ = lastTry_ = Clock::now();
    downSince_ = QDateTime::currentDateTime();
    std::fprintf(stderr, "luxctl: %s Polling goes on; the line is opened again once a second.\n",
                 qPrintable(why.sentence));
}

bool KeptLine::reopenIfDue()
{
    if (line_)
        return true;
    const Clock::time_point now = Clock::now();
    if (now - lastTry_ < kRetryEvery)
        return false;
    // Set before the attempt, so a failed one also waits its second.
    lastTry_ = now;
    try {
        line_ = open_();
    } catch (const Failure&) {
        return false; // still down: said at the start of the outage
    }
    const Clock::duration outage = Clock::now() - downAt_;
    downBefore_ += outage;
    std::fprintf(stderr, "luxctl: the line is back after %.1f s; polling resumes.\n",
                 std::chrono::duration<double>(outage).count());
    return true;
}

KeptLine::Clock::duration KeptLine::downTime() const
{
    return downBefore_ + (line_ ? Clock::duration{} : Clock::now() - downAt_);
}
