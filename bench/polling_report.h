#pragma once

// What the programs that show replies under the benchmark (the window's
// driver and the floor) print: "name value" lines, a name given more than
// once being a series, which luxbench reads.

#include "process_facts.h"
#include "runs.h"

#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace bench {

template <typename T>
void Print(const char* name, T value)
{
    std::cout << name << ' ' << value << '\n';
}

inline void PrintMemory(const std::string& when)
{
    std::cout << "rss_kb_" << when << ' ' << StatusKb("self", "VmRSS") << '\n'
              << "hwm_kb_" << when << ' ' << StatusKb("self", "VmHWM") << '\n';
}

// Runs the event loop as a program's own loop does: blocked in the
// dispatcher until something is due, never sleeping in between.
inline void RunFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// A polling run from `begin` to `end`, which gives the count of polls made;
// ended half a period after a tick is due, so that the count of ticks
// expected in the run is plain. Prints the CPU time of this process and, when
// kXServerPid names one, of the X server over the run, its span, the polls,
// the ticks and the memory at the end.
inline void PollAndReport(int periodMs, int seconds, const std::function<void()>& begin,
                          const std::function<long long()>& end, const std::vector<std::int64_t>& ticks)
{
    const std::string xServer = qEnvironmentVariable(kXServerPid.c_str()).toStdString();
    const std::int64_t xServerBefore = xServer.empty() ? 0 : ProcessCpuNs(xServer);
    const std::int64_t cpuBefore = ProcessCpuNs();
    const std::int64_t start = MonotonicNs();
    begin();
    RunFor(seconds * 1000 + periodMs / 2);
    const long long polls = end();
    const std::int64_t stop = MonotonicNs();
    Print("cpu_ns", ProcessCpuNs() - cpuBefore);
    if (!xServer.empty())
        Print("x_server_cpu_ns", ProcessCpuNs(xServer) - xServerBefore);
    Print("start_ns", start);
    Print("stop_ns", stop);
    Print("polls", polls);
    for (const std::int64_t tick : ticks)
        Print("tick_ns", tick);
    PrintMemory("end");
}

// When a press's value was set in its box, and when the box was next painted.
struct ValueShown {
    std::int64_t setNs;
    std::int64_t paintedNs;
};

// Presses count times, each from a quiet 10 ms with the value blanked
// (`blank`), so that every reply changes it. `press` presses and runs the
// event loop until the value is painted or the time given is up. Prints, from
// each press, the value set (handled_ns) and painted (painted_ns), and the
// presses whose value was not painted in time (lost).
inline void PressAndReport(int count, const std::function<void()>& blank,
                           const std::function<std::optional<ValueShown>(int giveUpMs)>& press)
{
    constexpr int kQuietMs = 10;
    constexpr int kGiveUpMs = 1000;
    int lost = 0;
    for (int i = 0; i < count; ++i) {
        blank();
        RunFor(kQuietMs);
        const std::int64_t pressed = MonotonicNs();
        const std::optional<ValueShown> shown = press(kGiveUpMs);
        if (!shown) {
            ++lost;
            continue;
        }
        Print("handled_ns", shown->setNs - pressed);
        Print("painted_ns", shown->paintedNs - pressed);
    }
    Print("lost", lost);
}

} // namespace bench
