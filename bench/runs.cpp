#include "runs.h"

#include "child_process.h"
#include "instant_responder.h"
#include "process_facts.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace bench {

namespace {

namespace fs = std::filesystem;

// The window finds the sensor on COM3: comm.set chooses it, the simulators
// are linked as DIR/COM3.
constexpr const char* kCommSet = "3,9600\r\n";
constexpr const char* kPortName = "COM3";
constexpr int kStartTimeoutMs = 5000;

// Widened before the product: 5000 ms is 5,000,000,000 ns, more than a 32-bit int holds.
std::int64_t Ms(int ms) { return std::int64_t(ms) * 1'000'000; }

std::vector<double> ToMs(const std::vector<double>& nanoseconds)
{
    std::vector<double> ms;
    for (const double ns : nanoseconds)
        ms.push_back(ns / 1e6);
    return ms;
}

// Puts the line where the window looks for its port. An old link goes first, since create_symlink
// throws on an existing name; removing one that is not there is no error.
void Link(const std::string& programDir, const std::string& target)
{
    const fs::path link = fs::path(programDir) / kPortName;
    fs::remove(link);
    fs::create_symlink(target, link);
}

// Runs a benchmark program to its end and takes its report.
Report RunToEnd(const Workspace& workspace, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {})
{
    ChildProcess process(arguments, workspace.ErrorLog(), environment);
    // The output is read to its end before the wait: a child with much to print could otherwise
    // block on it while this side waits for the child to exit.
    const std::vector<std::string> lines = process.ReadAllLines();
    const ChildProcess::Exit exit = process.Wait();
    if (exit.status != 0)
        throw std::runtime_error(arguments[0] + " failed; see " + workspace.ErrorLog());
    return Report(lines);
}

std::string NameOf(ShownBy shown) { return shown == ShownBy::TheWindow ? "window" : "floor"; }

// The window is started with its program directory, where the line is
// linked as COM3; the floor with the line itself.
std::vector<std::string> ShowingCommand(const Programs& programs, ShownBy shown, const std::string& mode,
                                        const std::string& programDir, const std::string& line,
                                        const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = shown == ShownBy::TheWindow
        ? std::vector<std::string>{programs.window, mode, programDir}
        : std::vector<std::string>{programs.windowFloor, mode, line};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// Names a measurement's directory, "mbpoll-poll-9600-50" for instance, so that runs at other
// speeds or periods do not share a request log.
std::string Name(const std::string& what, int baud, int periodMs)
{
    return what + "-" + std::to_string(baud) + "-" + std::to_string(periodMs);
}

// mbpoll reading holding register 0 of address 1 over `line` (its mode and
// settings), `mode` being "-l PERIOD" or "-1", from `target`: a device or a host.
std::vector<std::string> Mbpoll(const Programs& programs, const std::vector<std::string>& line,
                                const std::vector<std::string>& mode, const std::string& target)
{
    std::vector<std::string> command{programs.mbpoll};
    command.insert(command.end(), line.begin(), line.end());
    // With -0 mbpoll counts references from 0 rather than 1, which makes -r 0 the first register.
    command.insert(command.end(), {"-a", "1", "-t", "4", "-0", "-r", "0", "-c", "1"});
    command.insert(command.end(), mode.begin(), mode.end());
    command.push_back(target);
    return command;
}

std::vector<std::string> PollingMode(int periodMs) { return {"-l", std::to_string(periodMs)}; }

// One run of mbpoll as seen from outside. Start and stop are on the monotonic clock, like the
// times of the requests they are compared with.
struct MbpollRun {
    std::int64_t startNs;
    std::int64_t stopNs;
    std::int64_t cpuNs;
    double rssKb;
};

// mbpoll started with `command`, polling every periodMs, for `seconds`.
MbpollRun RunMbpoll(const Workspace& workspace, const std::vector<std::string>& command, int periodMs, int seconds)
{
    const std::int64_t start = MonotonicNs();
    ChildProcess mbpoll(command, workspace.ErrorLog());
    // Half a period more than asked, so that the end falls between two polls: 10 s at 50 ms runs
    // for 10,025 ms.
    mbpoll.DiscardOutputFor(seconds * 1000 + periodMs / 2);
    // Read while mbpoll still runs; once it has gone, StatusKb finds no entry and gives -1.
    const double rss = double(StatusKb(std::to_string(mbpoll.Pid()), "VmRSS"));
    // Taken before the signal, so that whatever happens while mbpoll shuts down lies outside the
    // span.
    const std::int64_t stop = MonotonicNs();
    // mbpoll polls until it is interrupted. What it still prints is then drained before Wait
    // collects its CPU time.
    mbpoll.Signal(SIGINT);
    mbpoll.ReadAllLines();
    return {start, stop, mbpoll.Wait().cpuNs, rss};
}

PollRun FromMbpoll(const MbpollRun& run, const std::vector<std::int64_t>& requests, int periodMs)
{
    PollRun result = ProcessPollRun(requests, periodMs, run.startNs, run.stopNs, run.cpuNs);
    result.rssKb = run.rssKb;
    return result;
}

} // namespace

PollRun ProcessPollRun(const std::vector<std::int64_t>& requests, int periodMs, std::int64_t startNs,
                       std::int64_t stopNs, std::int64_t cpuNs)
{
    // Keeps the requests from startNs to stopNs, both included. A log may hold others, from before
    // the run or after it.
    std::vector<std::int64_t> during;
    std::ranges::copy_if(requests, std::back_inserter(during),
                         [&](std::int64_t at) { return at >= startNs && at <= stopNs; });
    // The second member, the period of the program's own ticks, stays empty: only the requests are
    // known here.
    PollRun result{MeasurePeriod(during, Ms(periodMs), startNs, stopNs), {}};
    // 30 ms of CPU time over 200 requests is 0.15 ms a poll. A run without requests gives 0
    // instead of a division by zero.
    result.cpuPerPollMs = during.empty() ? 0 : double(cpuNs) / 1e6 / double(during.size());
    return result;
}

std::vector<std::string> MbpollCommand(const Programs& programs, const std::string& device,
                                       const std::vector<std::string>& mode)
{
    return Mbpoll(programs, {"-m", "rtu", "-b", "9600", "-d", "8", "-s", "1", "-P", "none"}, mode, device);
}

Simulator::Simulator(const Workspace& workspace, const Programs& programs, const std::string& programDir, int baud,
                     const std::string& requestLog)
    : Simulator(workspace, Arguments(programs, programDir, baud, requestLog))
{
}

Simulator::Simulator(const Workspace& workspace, const Programs& programs, const Listening& listening,
                     const std::string& requestLog)
    : Simulator(workspace, {programs.luxsim, "--listen", listening.url, "--baud", "0", "--log-requests", requestLog})
{
}

Simulator::Simulator(const Workspace& workspace, const std::vector<std::string>& arguments)
    : process_(arguments, workspace.ErrorLog())
{
    // The first line luxsim prints is the address it can be reached at. Waiting for it also means
    // that a constructed Simulator is ready for a client.
    const std::optional<std::string> path = process_.ReadLine(kStartTimeoutMs);
    if (!path || path->empty())
        throw std::runtime_error("luxsim did not start; see " + workspace.ErrorLog());
    serialPath_ = *path;
}

int Simulator::Port() const
{
    // Takes the digits after the last colon, so an address ending in ":1502" gives 1502. Meant for
    // a simulator that listens: a device path has no colon, and std::stoi throws on it.
    return std::stoi(serialPath_.substr(serialPath_.rfind(':') + 1));
}

Simulator::~Simulator()
{
    // Stops the simulator and waits until it is gone. The polling functions rely on this: they end
    // the simulator's scope first and read its request log after it.
    process_.Signal(SIGTERM);
    process_.Wait();
}

std::vector<std::string> Simulator::Arguments(const Programs& programs, const std::string& programDir, int baud,
                                              const std::string& requestLog)
{
    std::vector<std::string> arguments{programs.luxsim, "--baud", std::to_string(baud)};
    // An empty programDir means no link and an empty requestLog no log, for callers that use the
    // device path or need no request times.
    if (!programDir.empty())
        arguments.insert(arguments.end(), {"--link", (fs::path(programDir) / kPortName).string()});
    if (!requestLog.empty())
        arguments.insert(arguments.end(), {"--log-requests", requestLog});
    return arguments;
}

Workspace::Workspace()
{
    // mkdtemp replaces the X's in place, so it needs a buffer it may write to; afterwards pattern
    // is the name of the directory made.
    std::string pattern = (fs::temp_directory_path() / "luxbench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory");
    root_ = pattern;
}

Workspace::~Workspace()
{
    if (keep_)
        return;
    // The overload with an error code does not throw for a file that cannot be removed, which in a
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string Workspace::ProgramDir(const std::string& name) const
{
    const fs::path dir = fs::path(root_) / name;
    // A directory that exists already is accepted, so a measurement made twice under one name uses
    // the same one again.
    fs::create_directories(dir);
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // any program is started on the directory.
    std::ofstream(dir / "comm.set", std::ios::binary) << kCommSet;
    return dir.string();
}

// Collects "name value" lines. A name that comes again extends its series, and a line that does
// not read as a word and a number is passed over.
Report::Report(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        std::istringstream fields(line);
        std::string name;
        // Times in nanoseconds go through a double too, which is exact up to 2^53, about 104 days
        // on the monotonic clock.
        double value = 0;
        if (fields >> name >> value)
            values_[name].push_back(value);
    }
}

// For figures a report must have: a missing one throws rather than passing as 0. Of a series it
// gives the first value.
double Report::One(const std::string& name) const
{
    const auto found = values_.find(name);
    if (found == values_.end() || found->second.empty())
        throw std::runtime_error("no " + name + " in a benchmark program's report");
    return found->second.front();
}

// For what may rightly be missing, such as the X server's CPU time: an unknown name gives an empty
// series.
std::vector<double> Report::Series(const std::string& name) const
{
    const auto found = values_.find(name);
    return found == values_.end() ? std::vector<double>{} : found->second;
}

PollRun PollWithWindow(const Workspace& workspace, const Programs& programs, int baud, int periodMs, int seconds,
                       const std::vector<std::string>& environment, ShownBy shown)
{
    // Runs with an environment of their own get "-poll-x", so that they do not share a directory
    // with the plain run at the same speed and period.
    const std::string dir =
        workspace.ProgramDir(Name(NameOf(shown) + (environment.empty() ? "-poll" : "-poll-x"), baud, periodMs));
    const std::string log = dir + "/requests.log";
    // Declared outside the block so that it outlives the simulator, whose end completes the log
    // read below.
    std::optional<Report> report;
    {
        Simulator simulator(workspace, programs, dir, baud, log);
        report = RunToEnd(workspace,
                          ShowingCommand(programs, shown, "poll", dir, simulator.SerialPath(),
                                         {std::to_string(periodMs), std::to_string(seconds)}),
                          environment);
    }
    const auto start = std::int64_t(report->One("start_ns"));
    const auto stop = std::int64_t(report->One("stop_ns"));
    std::vector<std::int64_t> ticks;
    for (const double tick : report->Series("tick_ns"))
        ticks.push_back(std::int64_t(tick));
    // Two periods over the same span: the requests as they reached the simulator, and the ticks
    // the program itself noted. Comparing them separates a late timer from a delay on the way to
    // the line.
    PollRun result{MeasurePeriod(ReadRequestLog(log), Ms(periodMs), start, stop),
                   MeasurePeriod(ticks, Ms(periodMs), start, stop)};
    const double polls = report->One("polls");
    // Divided by the program's own count of polls, unlike the mbpoll runs, which have only the
    // requests to count.
    result.cpuPerPollMs = polls > 0 ? report->One("cpu_ns") / 1e6 / polls : 0;
    // The X server's figure is reported only when the environment named its process; otherwise the
    // field is left as it is.
    if (const std::vector<double> ns = report->Series("x_server_cpu_ns"); !ns.empty() && polls > 0)
        result.xServerCpuPerPollMs = ns.front() / 1e6 / polls;
    result.rssKb = report->One("rss_kb_end");
    return result;
}

PollRun PollWithMbpoll(const Workspace& workspace, const Programs& programs, int baud, int periodMs, int seconds)
{
    const std::string dir = workspace.ProgramDir(Name("mbpoll-poll", baud, periodMs));
    const std::string log = dir + "/requests.log";
    std::optional<MbpollRun> run;
    {
        // The block ends the simulator before its log is read, as in PollWithWindow.
        Simulator simulator(workspace, programs, dir, baud, log);
        run = RunMbpoll(workspace, MbpollCommand(programs, simulator.SerialPath(), PollingMode(periodMs)), periodMs,
                        seconds);
    }
    return FromMbpoll(*run, ReadRequestLog(log), periodMs);
}

// The simulator belongs to the caller and keeps running, so its log can hold the requests of
// several runs. ProcessPollRun picks out this run's by their times.
PollRun PollWithMbpollOverTcp(const Workspace& workspace, const Programs& programs, const Simulator& simulator,
                              const std::string& requestLog, int periodMs, int seconds)
{
    const std::vector<std::string> tcp{"-m", "tcp", "-p", std::to_string(simulator.Port())};
    const MbpollRun run = RunMbpoll(workspace, Mbpoll(programs, tcp, PollingMode(periodMs), "127.0.0.1"), periodMs,
                                    seconds);
    return FromMbpoll(run, ReadRequestLog(requestLog), periodMs);
}

PollRun PollResponderWithMbpoll(const Workspace& workspace, const Programs& programs, int periodMs, int seconds)
{
    InstantResponder responder;
    const MbpollRun run =
        RunMbpoll(workspace, MbpollCommand(programs, responder.SerialPath(), PollingMode(periodMs)), periodMs, seconds);
    // The responder keeps the request times itself, so there is no log to read and no simulator to
    // end first.
    return FromMbpoll(run, responder.RequestTimes(), periodMs);
}

LatencyRun WindowLatency(const Workspace& workspace, const Programs& programs, int baud, int presses, ShownBy shown)
{
    const std::string dir = workspace.ProgramDir(Name(NameOf(shown) + "-latency", baud, 0));
    // The line's address is known only once a responder or simulator runs, so the command is put
    // together then.
    const auto command = [&](const std::string& line) {
        return ShowingCommand(programs, shown, "latency", dir, line, {std::to_string(presses)});
    };
    std::optional<Report> report;
    if (baud == kInstantReply) {
        InstantResponder responder;
        // luxsim makes this link itself through --link; for the responder it is made here, since
        // the window opens the line by the link.
        Link(dir, responder.SerialPath());
        report = RunToEnd(workspace, command(responder.SerialPath()));
    } else {
        Simulator simulator(workspace, programs, dir, baud);
        report = RunToEnd(workspace, command(simulator.SerialPath()));
    }
    // A press whose value was not painted in time counts as lost and has no sample in either
    // series, so the series can be shorter than the number of presses.
    return {ToMs(report->Series("handled_ns")), ToMs(report->Series("painted_ns")), long(report->One("lost"))};
}

namespace {

// A read request written to a device, and its 7-byte reply read back, each
// after a quiet 10 ms as between the window's presses. The port is set to
// 9600 baud as the window and mbpoll set it, the rate the simulator hears.
std::vector<double> RoundTrips(const std::string& device, int presses)
{
    constexpr int kQuietMs = 10;
    constexpr std::size_t kReplyLength = 7;
    constexpr std::uint8_t kRequest[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + device);
    termios raw{};
    tcgetattr(fd, &raw);
    // Without raw mode the terminal layer would hold input back until a line end, echo it and
    // translate bytes; the request itself ends in 0x0A, a newline to it.
    cfmakeraw(&raw);
    cfsetspeed(&raw, B9600);
    tcsetattr(fd, TCSANOW, &raw);
    std::vector<double> roundTripsMs;
    for (int i = 0; i < presses; ++i) {
        // The quiet time comes before the clock is read, so it is not part of the round trip.
        std::this_thread::sleep_for(std::chrono::milliseconds(kQuietMs));
        const std::int64_t sent = MonotonicNs();
        if (write(fd, kRequest, sizeof kRequest) != ssize_t(sizeof kRequest))
            break;
        // A reply may come in pieces, 3 bytes and then 4 for instance, so the bytes are counted
        // until all 7 are there.
        std::size_t heard = 0;
        while (heard < kReplyLength) {
            pollfd wait{fd, POLLIN, 0};
            // A second of silence, or an error, gives up on this press. It then adds no sample,
            // and the next press goes ahead.
            if (poll(&wait, 1, 1000) <= 0)
                break;
            std::uint8_t buffer[64];
            const ssize_t count = read(fd, buffer, sizeof buffer);
            if (count <= 0)
                break;
            heard += std::size_t(count);
        }
        if (heard >= kReplyLength)
            roundTripsMs.push_back(double(MonotonicNs() - sent) / 1e6);
    }
    close(fd);
    return roundTripsMs;
}

} // namespace

std::vector<double> LineRoundTrips(const Workspace& workspace, const Programs& programs, int baud, int presses)
{
    // The same choice of line as in WindowLatency, so that these round trips show how much of the
    // window's latency is the line's own.
    if (baud == kInstantReply) {
        const InstantResponder responder;
        return RoundTrips(responder.SerialPath(), presses);
    }
    const Simulator simulator(workspace, programs, workspace.ProgramDir(Name("line", baud, 0)), baud);
    return RoundTrips(simulator.SerialPath(), presses);
}

QueriesRun BackToBackQueries(const Workspace& workspace, const Programs& programs, int queries)
{
    const std::string dir = workspace.ProgramDir("window-queries");
    // A speed of 0 makes the simulator answer at once, which leaves the program's own cost in the
    // figures.
    Simulator simulator(workspace, programs, dir, 0);
    const Report report = RunToEnd(workspace, {programs.window, "queries", dir, std::to_string(queries)});
    QueriesRun result;
    result.rssKb1000 = report.One("rss_kb_1000");
    result.hwmKb1000 = report.One("hwm_kb_1000");
    result.rssKbEnd = report.One("rss_kb_end");
    result.hwmKbEnd = report.One("hwm_kb_end");
    // The totals of the run spread over its queries: 5 s for 10,000 queries is 0.5 ms each.
    result.msPerQuery = report.One("elapsed_ns") / 1e6 / queries;
    result.cpuPerQueryMs = report.One("cpu_ns") / 1e6 / queries;
    result.stalls = long(report.One("stalls"));
    result.rssKbOnTheWay = report.Series("rss_kb");
    return result;
}

StartupRuns FirstPaints(const Workspace& workspace, const Programs& programs, int launches)
{
    const std::string dir = workspace.ProgramDir("first-paint");
    Simulator simulator(workspace, programs, dir, 0);
    // Runs one launch to its end and, when into is given, adds its phases to the samples; with
    // null the launch goes unmeasured. The report is returned either way, for the window's size.
    const auto launch = [&](const std::vector<std::string>& command, StartupRun* into) {
        const std::int64_t launched = MonotonicNs();
        const Report report = RunToEnd(workspace, command);
        if (into) {
            const double entered = report.One("main_ns");
            const double application = report.One("application_ns");
            const double window = report.One("window_ns");
            const double painted = report.One("painted_ns");
            // The four phases that follow join end to end and add up to this one. With main
            // entered 20 ms after the launch, the application made at 35, the window at 50 and the
            // paint at 60, they are 20, 15, 15 and 10 ms.
            into->launchToPaintMs.push_back((painted - double(launched)) / 1e6);
            into->loadMs.push_back((entered - double(launched)) / 1e6);
            into->applicationMs.push_back((application - entered) / 1e6);
            into->windowMs.push_back((window - application) / 1e6);
            into->paintMs.push_back((painted - window) / 1e6);
            into->rssKb.push_back(report.One("rss_kb"));
            into->hwmKb.push_back(report.One("hwm_kb"));
        }
        return report;
    };
    // The bare window gets the size the tool's window has.
    const Report first = launch({programs.paintWindow, dir}, nullptr);
    StartupRuns runs;
    runs.width = int(first.One("width"));
    runs.height = int(first.One("height"));
    const std::vector<std::string> bare{programs.paintBare, std::to_string(runs.width), std::to_string(runs.height)};
    // An unmeasured launch, as the tool's window had above, so that both programs' files are
    // already in the page cache when the timing begins.
    launch(bare, nullptr);

    for (int i = 0; i < launches; ++i) {
        // The two take turns, so that a change in the machine's load during the run touches both
        // alike.
        launch({programs.paintWindow, dir}, &runs.window);
        launch(bare, &runs.bare);
    }
    return runs;
}

} // namespace bench
