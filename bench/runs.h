#pragma once

// The measured runs: each starts what it needs (the simulator or the instant
// responder, the window driver or the peer), measures, and stops it again.

#include "child_process.h"
#include "samples.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bench {

// The variable that hands the window driver the pid of the X server it draws on.
inline const std::string kXServerPid = "LUXBENCH_X_SERVER_PID";

struct Programs {
    std::string luxsim;
    std::string window;      // the window driven in-process
    std::string paintWindow; // the window, reporting its first paint
    std::string paintBare;   // a bare widgets window, the same
    std::string tool;        // the program itself
    std::string plainWindow; // the same controls built plainly
    std::string textFloor;   // the window's texts drawn with no controls
    std::string windowFloor; // the least program that shows what the window shows per poll
    std::string modemShim;   // preloaded into the serial terminals
    std::string mbpoll = "mbpoll";
};

// A temporary directory for the run's program directories, logs and the
// children's error output; removed at the end unless kept.
class Workspace {
public:
    Workspace();
    ~Workspace();
    // Leaves it in place at the end, for a look at what failed.
    void Keep() { keep_ = true; }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // A fresh program directory whose comm.set chooses the port the
    // simulators are linked as.
    std::string ProgramDir(const std::string& name) const;
    std::string File(const std::string& name) const { return root_ + '/' + name; }
    // Where the children's standard error goes.
    std::string ErrorLog() const { return File("stderr.log"); }

private:
    std::string root_;
    bool keep_ = false;
};

// The lines of a benchmark program's report ("name value"), by name.
class Report {
public:
    explicit Report(const std::vector<std::string>& lines);
    double One(const std::string& name) const; // throws when absent
    std::vector<double> Series(const std::string& name) const;

private:
    std::map<std::string, std::vector<double>> values_;
};

// luxsim on a pseudo-terminal of its own, linked into a program directory as
// the port comm.set chooses (with no directory, not linked anywhere); or
// listening on a TCP port, with wire emulation off.
class Simulator {
public:
    Simulator(const Workspace& workspace, const Programs& programs, const std::string& programDir, int baud,
              const std::string& requestLog = {});
    // `url` as luxsim's --listen takes it: modbus-tcp://127.0.0.1:0 picks a free port.
    struct Listening {
        std::string url;
    };
    Simulator(const Workspace& workspace, const Programs& programs, const Listening& listening,
              const std::string& requestLog);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The serial side of its terminal, or the URL it listens on.
    const std::string& SerialPath() const { return serialPath_; }
    // The port of the URL it listens on.
    int Port() const;

private:
    Simulator(const Workspace& workspace, const std::vector<std::string>& arguments);
    static std::vector<std::string> Arguments(const Programs& programs, const std::string& programDir, int baud,
                                              const std::string& requestLog);

    ChildProcess process_;
    std::string serialPath_;
};

struct PollRun {
    PeriodFigures period; // of the requests, as the sensor heard them
    PeriodFigures ticks;  // of the window's timer ticks; the peer has none
    double cpuPerPollMs = 0;
    double xServerCpuPerPollMs = 0; // the X server's, when the window drew on one
    double rssKb = 0;               // at the end of the run
};

struct LatencyRun {
    std::vector<double> handledMs; // press to the new value in the box
    std::vector<double> paintedMs; // press to the box painted with it
    long lost = 0;
};

struct QueriesRun {
    double rssKb1000 = 0, hwmKb1000 = 0, rssKbEnd = 0, hwmKbEnd = 0;
    double msPerQuery = 0;
    double cpuPerQueryMs = 0; // its caches warm, unlike a poll after 50 ms asleep
    long stalls = 0;
    std::vector<double> rssKbOnTheWay;
};

struct StartupRun {
    std::vector<double> launchToPaintMs;
    // Its stages, which add up to the above.
    std::vector<double> loadMs;        // launch to main(): the program loaded and linked
    std::vector<double> applicationMs; // the application object made
    std::vector<double> windowMs;      // the window made
    std::vector<double> paintMs;       // shown and its first frame painted
    std::vector<double> rssKb;         // at the first paint
    std::vector<double> hwmKb;
};

// Which program shows the replies: the window, or the floor of its work
// (the same pixels, with nothing else done).
enum class ShownBy { TheWindow, TheFloor };

// The window polls the simulator at `baud` (0: no line emulation); offscreen
// unless environment ("NAME=value" entries) chooses another platform. With
// kXServerPid=PID among them, the CPU of that X server over the same time.
PollRun PollWithWindow(const Workspace& workspace, const Programs& programs, int baud, int periodMs, int seconds,
                       const std::vector<std::string>& environment = {}, ShownBy shown = ShownBy::TheWindow);
PollRun PollWithMbpoll(const Workspace& workspace, const Programs& programs, int baud, int periodMs, int seconds);
// mbpoll -m tcp polling a simulator that listens as a Modbus TCP device and
// logs its requests to requestLog.
PollRun PollWithMbpollOverTcp(const Workspace& workspace, const Programs& programs, const Simulator& simulator,
                              const std::string& requestLog, int periodMs, int seconds);
// The figures of a polling process run from startNs to stopNs: the period of
// the requests the sensor logged in that time (a sensor may serve several
// runs in turn), and its CPU time per request.
PollRun ProcessPollRun(const std::vector<std::int64_t>& requests, int periodMs, std::int64_t startNs,
                       std::int64_t stopNs, std::int64_t cpuNs);
// mbpoll reading holding register 0 of address 1 on device at the line
// settings the window uses, `mode` being "-l PERIOD" or "-1".
std::vector<std::string> MbpollCommand(const Programs& programs, const std::string& device,
                                       const std::vector<std::string>& mode);
// mbpoll polling the instant responder: its poll spacing minus its period is
// what one transaction costs it.
PollRun PollResponderWithMbpoll(const Workspace& workspace, const Programs& programs, int periodMs, int seconds);

// Presses of "单次"; baud < 0 means the instant responder instead of the simulator.
constexpr int kInstantReply = -1;
LatencyRun WindowLatency(const Workspace& workspace, const Programs& programs, int baud, int presses,
                         ShownBy shown = ShownBy::TheWindow);

// The same presses with no window: a request written straight to the sensor
// and its reply read back. What the line itself takes of a press's latency.
std::vector<double> LineRoundTrips(const Workspace& workspace, const Programs& programs, int baud, int presses);
QueriesRun BackToBackQueries(const Workspace& workspace, const Programs& programs, int queries);

// Launches of each window, alternating, after one unmeasured launch of each.
struct StartupRuns {
    StartupRun window;
    StartupRun bare;
    int width = 0, height = 0; // the window's, which the bare one gets
};
StartupRuns FirstPaints(const Workspace& workspace, const Programs& programs, int launches);

} // namespace bench
