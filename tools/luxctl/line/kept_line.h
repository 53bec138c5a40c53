#pragma once

#include "luxctl/failure.h"
#include "luxctl/line/line.h"

#include <QDateTime>

#include <functional>
#include <memory>

// The line of a poll that runs unattended: when it goes away (an adapter
// pulled, a cable cut, a device server restarted) the poll goes on, and the
// line is opened again by the same name, at most once a second, so that a
// udev link or a device server that comes back is taken up by itself. Each
// outage is said once on stderr, at its start and at its end.
class KeptLine {
public:
    using Clock = Line::Clock;
    using Opener = std::function<std::unique_ptr<Line>()>;

    // Opens the line at once; a failure to open it then is thrown, since a
    // line that never opened is more likely a wrong name than an outage.
    explicit KeptLine(Opener open);

    // The open line, or nullptr while it is down.
    Line* line() const { return line_.get(); }

    // The line failed (Failure kPortFailure): closes it and starts an outage.
    void lost(const Failure& why);

    // While the line is down and a second has passed since the last try,
    // tries to open it again; true when it is open now.
    bool reopenIfDue();

    bool down() const { return !line_; }
    QDateTime downSince() const { return downSince_; }
    int outages() const { return outages_; }
    // The time the line has been down in all, up to now.
    Clock::duration downTime() const;

private:
    Opener open_;
    std::unique_ptr<Line> line_;
    QDateTime downSince_;
    Clock::time_point downAt_{};
    Clock::time_point lastTry_{};
    Clock::duration downBefore_{};
    int outages_ = 0;
};
