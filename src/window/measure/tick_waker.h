#pragma once

#include <QObject>

#include <chrono>

class QSocketNotifier;

// Qt rounds every wait for a timer up to a whole millisecond, so each tick of
// a timer would start up to a millisecond late. This wakes the event loop at
// the very moment each tick is due; the timer itself still runs the ticks.
// Where there is no kernel timer to wake on (other than on Linux) it does
// nothing, and ticks keep Qt's millisecond.
class TickWaker : public QObject {
public:
    explicit TickWaker(QObject* parent = nullptr);
    ~TickWaker() override;

    // Called just after a precise timer was started with this period: Qt
    // counts its ticks from its own reading of the clock a moment before, so
    // each wake-up comes just after a tick is due, never before.
    void Follow(std::chrono::milliseconds period);
    void Stop();

private:
    int timerFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};
