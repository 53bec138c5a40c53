#pragma once

// Ends a start-up probe at its window's first painted frame, reporting as
// "name value" lines the CLOCK_MONOTONIC times of its stages (main_ns: main
// entered, application_ns: the application object made, window_ns: the
// window made, painted_ns: the whole first frame painted), the window's width
// and height, and rss_kb and hwm_kb at the end.
#include "offscreen.h"
#include "process_facts.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <iostream>

namespace bench {

class FirstPaint : public QObject {
public:
    // Made right after the window; mainNs and applicationNs as above.
    FirstPaint(QWidget* window, std::int64_t mainNs, std::int64_t applicationNs)
        : window_(window), stages_{mainNs, applicationNs, MonotonicNs()}
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // The window is painted first, its controls after it, in the same
            // pass; a zero timer runs once the pass is over.
            QTimer::singleShot(0, this, [this] { Report(); });
        }
        return false;
    }

private:
    void Report()
    {
        std::cout << "main_ns " << stages_[0] << '\n'
                  << "application_ns " << stages_[1] << '\n'
                  << "window_ns " << stages_[2] << '\n'
                  << "painted_ns " << MonotonicNs() << '\n'
                  << "width " << window_->width() << '\n'
                  << "height " << window_->height() << '\n'
                  << "rss_kb " << StatusKb("self", "VmRSS") << '\n'
                  << "hwm_kb " << StatusKb("self", "VmHWM") << std::endl;
        QCoreApplication::quit();
    }

    QWidget* window_;
    std::array<std::int64_t, 3> stages_;
    bool seen_ = false;
};

} // namespace bench
