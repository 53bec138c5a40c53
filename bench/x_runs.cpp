#include "x_runs.h"

#include "instant_responder.h"
#include "process_facts.h"
#include "serial_terminals.h"

#include "luxsim/pseudo_terminal.h"

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <unistd.h>

namespace bench {

namespace {

namespace fs = std::filesystem;

// The frame counts as settled once it has stayed the same this long; more
// than any pause between the stages of a start-up seen here.
constexpr int kQuietMs = 500;
constexpr int kLaunchTimeoutMs = 15'000;
constexpr int kReplyPeriodMs = 50;
constexpr int kPortOpenTimeoutMs = 3000;
constexpr int kClickPauseMs = 300;

std::string Home(const Workspace& workspace) { return workspace.File("home"); }

std::vector<std::string> CommandFor(const SerialTerminal& terminal, const std::string& port)
{
    std::vector<std::string> command;
    for (const std::string& argument : terminal.command)
        command.push_back(WithPort(argument, port));
    return command;
}

// Writes the terminal's configuration file for the port.
void Configure(const Workspace& workspace, const SerialTerminal& terminal, const std::string& port)
{
    const fs::path file = fs::path(Home(workspace)) / terminal.configFile;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << WithPort(terminal.config, port);
}

// A program on the screen, from launch to its frame settled.
struct Launch {
    std::string name;
    std::vector<std::string> command;
    std::vector<std::string> environment;
};

struct Shown {
    std::unique_ptr<ChildProcess> process;
    XScreen::Settled settled;
    std::int64_t launchedNs;
};

Shown Show(const Workspace& workspace, XScreen& screen, const Launch& launch)
{
    screen.Forget();
    const std::int64_t launched = MonotonicNs();
    auto process = std::make_unique<ChildProcess>(launch.command, workspace.ErrorLog(), launch.environment);
    const std::optional<XScreen::Settled> settled = screen.WaitSettled(process->Pid(), kQuietMs, kLaunchTimeoutMs);
    if (!settled)
        throw std::runtime_error(launch.name + " showed no settled window; see " + workspace.ErrorLog());
    return {std::move(process), *settled, launched};
}

void End(ChildProcess& process)
{
    process.Signal(SIGTERM);
    process.Wait();
}

bool HasOpen(pid_t pid, const std::string& path)
{
    std::error_code ignored;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ignored))
        if (fs::read_symlink(fd.path(), ignored) == path)
            return true;
    return false;
}

void WaitPortOpen(pid_t pid, const std::string& port, const std::string& name)
{
    const std::int64_t deadline = MonotonicNs() + std::int64_t(kPortOpenTimeoutMs) * 1'000'000;
    while (!HasOpen(pid, port)) {
        if (MonotonicNs() > deadline)
            throw std::runtime_error(name + " did not open its port");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void ClickAt(const Workspace& workspace, const XScreen& screen, xcb_window_t window, const SerialTerminal::Click& c)
{
    ChildProcess xdotool({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(c.x),
                          std::to_string(c.y), "click", "1"},
                         workspace.ErrorLog(), {"DISPLAY=" + screen.Display()});
    xdotool.ReadAllLines();
    if (xdotool.Wait().status != 0)
        throw std::runtime_error(std::string("xdotool could not click ") + c.what);
    std::this_thread::sleep_for(std::chrono::milliseconds(kClickPauseMs));
}

// Writes the reply every period, on an absolute schedule, count times.
void Feed(int master, int count)
{
    const luxsim::Bytes& reply = OneRegisterReply();
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (int i = 0; i < count; ++i) {
        if (write(master, reply.data(), reply.size()) != ssize_t(reply.size()))
            throw std::runtime_error("cannot write to the terminal's line");
        due.tv_nsec += kReplyPeriodMs * 1'000'000L;
        if (due.tv_nsec >= kNanosPerSecond) {
            due.tv_nsec -= kNanosPerSecond;
            ++due.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
        }
    }
}

} // namespace

std::vector<std::string> XEnvironment(const Workspace& workspace, const XScreen& screen)
{
    const std::string home = Home(workspace);
    fs::create_directories(home);
    return {"DISPLAY=" + screen.Display(), "QT_QPA_PLATFORM=xcb", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config"};
}

namespace {

// The terminals also get the shim that answers their modem-line calls.
std::vector<std::string> TerminalEnvironment(const Workspace& workspace, const XScreen& screen,
                                             const Programs& programs)
{
    std::vector<std::string> environment = XEnvironment(workspace, screen);
    environment.push_back("LD_PRELOAD=" + programs.modemShim);
    return environment;
}

} // namespace

SettledStartups SettledStartupsUnderX(const Workspace& workspace, const Programs& programs, XScreen& screen,
                                      int launches, int width, int height)
{
    const std::vector<std::string> environment = XEnvironment(workspace, screen);
    const std::vector<std::string> terminalEnvironment = TerminalEnvironment(workspace, screen, programs);

    // The window starts as the program does, from a directory of its own
    // holding comm.set and the simulator's link; GtkTerm opens a line of its own.
    const std::string dir = workspace.ProgramDir("x-startup");
    const Simulator simulator(workspace, programs, dir, 0);
    const std::string tool = (fs::path(dir) / fs::path(programs.tool).filename()).string();
    fs::copy_file(programs.tool, tool, fs::copy_options::overwrite_existing);
    const luxsim::PseudoTerminal line;

    std::vector<Launch> all;
    for (const SerialTerminal& terminal : SerialTerminals()) {
        Configure(workspace, terminal, line.SerialPath());
        all.push_back({terminal.name, CommandFor(terminal, line.SerialPath()), terminalEnvironment});
    }
    all.push_back({kTheWindow, {tool}, environment});
    all.push_back({kPlainWindow, {programs.plainWindow}, environment});
    all.push_back({kTextFloor, {programs.textFloor}, environment});
    all.push_back({kEmptyWindow, {programs.paintBare, std::to_string(width), std::to_string(height), "--stay"},
                   environment});

    SettledStartups runs;
    for (const Launch& launch : all) {
        runs.order.push_back(launch.name);
        End(*Show(workspace, screen, launch).process);
    }
    for (int i = 0; i < launches; ++i)
        for (const Launch& launch : all) {
            Shown shown = Show(workspace, screen, launch);
            runs.ms[launch.name].push_back(double(shown.settled.settledNs - shown.launchedNs) / 1e6);
            runs.rssKb[launch.name].push_back(double(shown.settled.rssKb));
            End(*shown.process);
        }
    return runs;
}

HexStreamRun HexStream(const Workspace& workspace, const Programs& programs, XScreen& screen,
                       const SerialTerminal& terminal, int seconds)
{
    luxsim::PseudoTerminal line;
    Configure(workspace, terminal, line.SerialPath());
    Shown shown = Show(workspace, screen, {terminal.name, CommandFor(terminal, line.SerialPath()),
                                           TerminalEnvironment(workspace, screen, programs)});
    const pid_t pid = shown.process->Pid();
    for (const SerialTerminal::Click& click : terminal.toHexStream)
        ClickAt(workspace, screen, shown.settled.window, click);
    WaitPortOpen(pid, line.SerialPath(), terminal.name);

    HexStreamRun run;
    run.replies = seconds * 1000 / kReplyPeriodMs;
    const std::string xServer = std::to_string(screen.ServerPid());
    const std::int64_t xServerBefore = ProcessCpuNs(xServer);
    const std::int64_t before = ProcessCpuNs(std::to_string(pid));
    Feed(line.Master(), run.replies);
    const std::int64_t after = ProcessCpuNs(std::to_string(pid));
    run.xServerCpuPerReplyMs = double(ProcessCpuNs(xServer) - xServerBefore) / 1e6 / run.replies;
    run.unread = line.UnreadBySerialSide();
    // What the terminal showed, for a look that its hex display was on.
    run.picture = "luxbench-" + std::string(terminal.name) + "-hex.ppm";
    if (!screen.SaveImage(shown.settled.window, run.picture))
        run.picture.clear();
    End(*shown.process);
    if (before < 0 || after < 0)
        throw std::runtime_error(std::string(terminal.name) + " ended while it was fed");
    run.cpuPerReplyMs = double(after - before) / 1e6 / run.replies;
    return run;
}

} // namespace bench
