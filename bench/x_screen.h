#pragma once

#include "child_process.h"

#include <cstdint>
#include <optional>
#include <string>

#include <sys/types.h>
#include <xcb/xcb.h>

namespace bench {

// An X server of the benchmark's own (Xvfb, no window manager) and a probe
// that watches it from outside the programs shown on it, the same for every
// program: it sees a top-level window mapped, then grabs the window's image
// again and again until it stops changing.
class XScreen {
public:
    explicit XScreen(const std::string& errorFile); // throws std::runtime_error
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    // For DISPLAY.
    const std::string& Display() const { return display_; }
    // The X server's, for the CPU it spends drawing what the programs send it.
    pid_t ServerPid() const { return server_.Pid(); }

    // Forgets the windows mapped so far; called before a program is launched.
    void Forget();

    struct Settled {
        std::int64_t settledNs; // CLOCK_MONOTONIC of the first grab that showed the final image
        long rssKb;             // the program's resident memory then
        xcb_window_t window;
    };
    // Waits for the next top-level window of at least 50 by 50 pixels to be
    // mapped and for its image to stay the same for quietMs; nothing when
    // that takes longer than timeoutMs. pid: the program's, for its memory.
    std::optional<Settled> WaitSettled(pid_t pid, int quietMs, int timeoutMs);

    // Writes what the window shows as a binary PPM file; false when it cannot.
    bool SaveImage(xcb_window_t window, const std::string& path);

private:
    std::optional<xcb_window_t> WaitMapped(std::int64_t deadlineNs);

    ChildProcess server_;
    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

} // namespace bench
