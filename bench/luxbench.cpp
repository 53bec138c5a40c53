// The benchmark: the window polling, answering and starting up, side by side
// with its peers in the same run, printed as one table. Usage:
//   luxbench [--quick] [--start-up-and-cost | --latency-and-cost] [--raw FILE]
// --quick makes every run short, for a smoke test; the figures then mean little.
// --start-up-and-cost leaves out polling, latency and memory (a few minutes).
// --latency-and-cost runs only the latencies and the cost per reply under Xvfb.
// Every sample goes to the raw file (by default luxbench-raw-<time>.txt here).
// A part that fails is named in the table with the step it was at, and the
// run goes on; the exit status is 1 when any part failed, 2 for bad usage.
#include "report.h"
#include "runs.h"
#include "serial_terminals.h"
#include "x_runs.h"
#include "x_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

using namespace bench;

// How long or how often each part runs. kFull and kQuick fill it by position, so a new field must
// go into both at the same place.
struct Scale {
    int pollSeconds;
    int presses;
    int pressesOnTheWire; // each takes the wire's 20 ms
    int queries;
    int launches;
    int responderSeconds;
    int launchesUnderX; // of each of six programs, each up for half a second and more
    int streamSeconds;
};

// At a period of 50 ms, 30 s make 600 polls, and at 1000 ms only 30. The quick 3 s leave 60 and 3,
// so a p99 there rests on the few largest values.
constexpr Scale kFull{30, 1000, 500, 100'000, 20, 10, 15, 30};
constexpr Scale kQuick{3, 100, 50, 5'000, 5, 2, 2, 3};

constexpr int kFastPeriodMs = 50;
constexpr int kSlowPeriodMs = 1000;
constexpr int kWireBaud = 9600;
constexpr double kKbPerMb = 1024;

// A request of 8 characters, the 3.5 characters of silence that end it, and
// a reply of 7, at 10 bits a character.
double WireFloorMs(int baud) { return (8 + 3.5 + 7) * 10 * 1000.0 / baud; }

// Baud 0 stands for a pseudo-terminal without a line speed, here as in the keys of fast and the
// calls of the runs.
std::string LineName(int baud) { return baud == 0 ? "bare pty" : std::to_string(baud) + " baud"; }

std::string DefaultRawName()
{
    // The stamp needs 16 characters with its null, as in 20261231-100000.
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return std::string("luxbench-raw-") + stamp + ".txt";
}

// How much each spacing between polls exceeds the period, taken as the peer's transaction time: at
// a period of 50 ms a spacing of 51.3 ms gives 1.3. A spacing shorter than the period gives a
// negative value, which is kept.
std::vector<double> MinusPeriod(const std::vector<double>& intervalsMs, int periodMs)
{
    std::vector<double> rest;
    for (const double interval : intervalsMs)
        rest.push_back(interval - periodMs);
    return rest;
}

struct Benchmark {
    Benchmark(Scale runScale, Programs benchPrograms, const std::string& rawName)
        : scale(runScale), programs(std::move(benchPrograms)), raw(rawName)
    {
    }

    Scale scale;
    Programs programs;
    Workspace workspace;
    Table table;
    // Built from table, which therefore has to stay declared before it.
    Parts parts{table, "luxbench"};
    RawSamples raw;

    // The runs at the fast period, by baud, for the latency and cost rows;
    // a run that failed is missing.
    struct OursAndPeer {
        PollRun ours, peer;
    };
    // Polling fills an entry only after both runs have returned. LatencyOnSimulator copes with a
    // missing one by leaving the peer's column empty; CostWhilePolling throws.
    std::map<int, OursAndPeer> fast;
    // The window's size, which the empty window gets; from the start-up in-process.
    std::optional<std::pair<int, int>> windowSize;
    // Started by the first call of Screen() and then shared by the parts under Xvfb. It is
    // declared after workspace, whose error log it is given, so it is also destroyed before it.
    std::optional<XScreen> screen;
    // The window's run under Xvfb, which the floor's stands beside.
    std::optional<PollRun> windowUnderX;

    XScreen& Screen()
    {
        // Starting Xvfb replaces the caller's step, so callers fetch the screen first and name
        // their own step afterwards. When the start throws, screen stays empty and the next part
        // that needs it tries again.
        if (!screen) {
            parts.Step("starting Xvfb");
            screen.emplace(workspace.ErrorLog());
        }
        return *screen;
    }

    static std::string PollingRun(int baud, int periodMs)
    {
        return "every " + std::to_string(periodMs) + " ms, " + LineName(baud);
    }

    // Runs the window and then mbpoll at the same period and baud, one after the other so that
    // they do not compete for the processor. Rows are added only once both have returned, so a
    // failed run leaves no half section.
    void Polling(int baud, int periodMs)
    {
        const std::string run = PollingRun(baud, periodMs);
        const std::string each = std::to_string(scale.pollSeconds) + " s";
        parts.Step("the window polling " + run + ", " + each);
        const PollRun ours = PollWithWindow(workspace, programs, baud, periodMs, scale.pollSeconds);
        parts.Step("mbpoll polling " + run + ", " + each);
        const PollRun peer = PollWithMbpoll(workspace, programs, baud, periodMs, scale.pollSeconds);
        // The prefix of the sample names in the raw file, such as poll-50ms-baud9600.
        const std::string series = "poll-" + std::to_string(periodMs) + "ms-baud" + std::to_string(baud);
        raw.Add(series + "/ours/interval_ms", ours.period.intervalsMs);
        raw.Add(series + "/peer/interval_ms", peer.period.intervalsMs);
        raw.Add(series + "/ours/tick_interval_ms", ours.ticks.intervalsMs);
        // The latency and cost parts compare at 50 ms only; the slow runs end with their rows
        // here.
        if (periodMs == kFastPeriodMs) {
            fast[baud] = {ours, peer};
        }

        const PeriodFigures& o = ours.period;
        const PeriodFigures& p = peer.period;
        table.Add(Section{"Polling " + run + ", " + std::to_string(scale.pollSeconds) + " s (ms)"});
        // The goal scales with the period: 0.2 % allows a mean 0.1 ms off at 50 ms, and 2 ms off
        // at 1000 ms.
        table.Add(Row{"mean period", o.meanMs, p.meanMs, "within 0.2 %",
                      std::abs(o.meanMs - periodMs) <= 0.002 * periodMs, 3});
        table.Add(Row{"p50 |deviation from the period|", o.p50DevMs, p.p50DevMs, {}, {}, 3});
        table.Add(Row{"p99 |deviation from the period|", o.p99DevMs, p.p99DevMs, "<= 0.2", o.p99DevMs <= 0.2, 3});
        table.Add(Row{"max |deviation from the period|", o.maxDevMs, p.maxDevMs, {}, {}, 3});
        // Set beside the p99 of the requests, this tells lateness of the timer itself from what is
        // added between the tick and the request.
        table.Add(Row{"p99 |deviation|, the window's own timer ticks", ours.ticks.p99DevMs, {}, {}, {}, 3});
        table.Add(Row{"drift over the run", o.driftMs, p.driftMs, "none (< 1)",
                      std::abs(o.driftMs) < 1, 2});
        // A negative figure, more requests logged than expected, also meets the goal.
        table.Add(Row{"requests lost (expected - logged)", double(o.lost()), double(p.lost()), "0", o.lost() <= 0, 0});
    }

    // The goal, when there is one: the painted p99 at most limitMs. With no
    // peerMs (its run failed) the peer's column stays empty. The floor is the
    // same presses shown by the least Qt program, beside the window's.
    void Latency(const std::string& title, const LatencyRun& ours, const LatencyRun& floor,
                 const std::vector<double>& lineMs, const std::vector<double>& peerMs, std::optional<double> limitMs,
                 const std::string& series)
    {
        // The samples are written before any figure is worked out. An empty peerMs is added as
        // well, so the series is named even without a peer.
        raw.Add(series + "/ours/handled_ms", ours.handledMs);
        raw.Add(series + "/ours/painted_ms", ours.paintedMs);
        raw.Add(series + "/floor/painted_ms", floor.paintedMs);
        raw.Add(series + "/line_alone_ms", lineMs);
        raw.Add(series + "/peer/transaction_ms", peerMs);
        // An empty optional leaves the peer's column blank; no percentile is asked of an empty
        // list.
        const auto peer = [&](double p) { return peerMs.empty() ? std::nullopt : std::optional(Percentile(peerMs, p)); };
        const double p99 = Percentile(ours.paintedMs, 0.99);
        table.Add(Section{title});
        table.Add(Row{"p50", Percentile(ours.paintedMs, 0.5), peer(0.5), {}, {}, 3});
        if (limitMs)
            table.Add(Row{"p99", p99, peer(0.99), "<= " + Fixed(*limitMs, 2), p99 <= *limitMs, 3});
        else
            table.Add(Row{"p99", p99, peer(0.99), {}, {}, 3});
        // handledMs stops at the text being set and paintedMs at the paint, so the gap between
        // this row and the p99 above is roughly the cost of painting.
        table.Add(Row{"p99, up to the text set (before the paint)", Percentile(ours.handledMs, 0.99), {}, {}, {}, 3});
        table.Add(Row{"p50, the line alone (no window)", Percentile(lineMs, 0.5), {}, {}, {}, 3});
        table.Add(Row{"p99, the line alone (no window)", Percentile(lineMs, 0.99), {}, {}, {}, 3});
        // A difference of two percentiles from separate runs, not a share measured press by press.
        // A painted p99 of 2.10 ms beside 1.90 ms for the line alone gives 0.20, within the goal.
        // Noise in the line's run moves this figure too, and can even make it negative.
        const double ownShare = p99 - Percentile(lineMs, 0.99);
        table.Add(Row{"the window's own share (p99 - line alone)", ownShare, {}, "<= 0.25", ownShare <= 0.25, 3});
        const double floorP99 = Percentile(floor.paintedMs, 0.99);
        const double floorShare = floorP99 - Percentile(lineMs, 0.99);
        // In this row and the next the peer's column holds the least Qt program instead of mbpoll,
        // and the window's figure is repeated beside it.
        table.Add(Row{"p99, least Qt program (same pixels)", p99, floorP99, {}, {}, 3});
        table.Add(Row{"own share, least Qt program (same pixels)", ownShare, floorShare, {}, {}, 3});
        table.Add(Row{"presses without a reply", double(ours.lost), {}, "0", ours.lost == 0, 0});
        table.Add(Row{"presses without a reply, least Qt program", double(floor.lost), {}, {}, {}, 0});
    }

    void LatencyInstant()
    {
        // All four runs have to return before Latency adds a row. The step named before each one
        // tells which of them failed.
        parts.Step("the window's presses");
        const LatencyRun instant = WindowLatency(workspace, programs, kInstantReply, scale.presses);
        parts.Step("the least Qt program's presses");
        const LatencyRun floor = WindowLatency(workspace, programs, kInstantReply, scale.presses, ShownBy::TheFloor);
        parts.Step("the line alone");
        const std::vector<double> instantLine = LineRoundTrips(workspace, programs, kInstantReply, scale.presses);
        parts.Step("mbpoll polling the instant responder");
        const PollRun peerInstant =
            PollResponderWithMbpoll(workspace, programs, kFastPeriodMs, scale.responderSeconds);
        // The responder adds no line time and no silence, so the limit is a plain 1 ms for the
        // painted p99.
        Latency("Latency, press of 单次 to the value painted; instant reply (ms)", instant, floor, instantLine,
                MinusPeriod(peerInstant.period.intervalsMs, kFastPeriodMs), 1.0, "latency-instant");
    }

    // The peer's figure is its poll spacing in the polling run at this baud.
    void LatencyOnSimulator(int baud)
    {
        // At 9600 baud a press takes about 20 ms, so 500 of them already last 10 s; the bare line
        // can afford the full number.
        const int presses = baud == 0 ? scale.presses : scale.pressesOnTheWire;
        parts.Step("the window's presses");
        const LatencyRun ours = WindowLatency(workspace, programs, baud, presses);
        parts.Step("the least Qt program's presses");
        const LatencyRun floor = WindowLatency(workspace, programs, baud, presses, ShownBy::TheFloor);
        parts.Step("the line alone");
        const std::vector<double> line = LineRoundTrips(workspace, programs, baud, presses);
        // No entry means that the polling at this baud failed or, with --latency-and-cost, was not
        // run. The window's latency is still worth showing then, without a peer.
        const auto runs = fast.find(baud);
        const std::vector<double> peerMs =
            runs == fast.end() ? std::vector<double>{} : MinusPeriod(runs->second.peer.period.intervalsMs, kFastPeriodMs);
        // The bare line is reported without a limit on the p99; the goal for the window's own
        // share still applies.
        if (baud == 0) {
            Latency("Latency as above; simulator, bare pty (1.75 ms end-of-frame silence) (ms)", ours, floor, line,
                    peerMs, std::nullopt, "latency-baud0");
            return;
        }
        // At 9600 baud, 18.5 characters of 10 bits take 19.27 ms, which no program can beat. The
        // limit for the painted p99 is 1 ms above that, 20.27 ms.
        const double wire = WireFloorMs(baud);
        Latency("Latency as above; simulator, " + LineName(baud) + ", wire floor " + Fixed(wire, 2) + " (ms)", ours,
                floor, line, peerMs, wire + 1, "latency-baud" + std::to_string(baud));
    }

    // From the polling runs every 50 ms.
    void CostWhilePolling()
    {
        // Both entries are checked before the section is added, so the table gets all of these
        // rows or none. After this loop the calls of at() cannot throw.
        for (const int baud : {0, kWireBaud})
            if (!fast.contains(baud))
                throw std::runtime_error("its figures come from the polling " + PollingRun(baud, kFastPeriodMs)
                                         + ", which failed");
        table.Add(Section{"Cost while polling every 50 ms, offscreen, against mbpoll (no window)"});
        for (const int baud : {0, kWireBaud})
            table.Add(Row{"CPU per poll, " + LineName(baud) + " (ms)", fast.at(baud).ours.cpuPerPollMs,
                          fast.at(baud).peer.cpuPerPollMs, {}, {}, 3});
        table.Add(Row{"resident memory at the end, bare pty (MB)", fast.at(0).ours.rssKb / kKbPerMb,
                      fast.at(0).peer.rssKb / kKbPerMb, {}, {}, 1});
    }

    void Memory()
    {
        const QueriesRun queries = BackToBackQueries(workspace, programs, scale.queries);
        raw.Add("queries/rss_kb_every_10000", queries.rssKbOnTheWay);
        // Counted from the 1000th query, so that what the program allocates while warming up is
        // not taken for a leak: 30,720 kB then and 31,232 kB at the end is a growth of 0.5 MB.
        // Shrinking gives a negative figure and meets the goal.
        const double growthMb = (queries.rssKbEnd - queries.rssKb1000) / kKbPerMb;
        const std::string after = "after " + std::to_string(scale.queries) + " queries";
        table.Add(Section{"Memory, queries back to back on a bare pty (no peer)"});
        table.Add(Row{"resident after 1000 queries (MB)", queries.rssKb1000 / kKbPerMb, {}, {}, {}, 1});
        table.Add(Row{"resident " + after + " (MB)", queries.rssKbEnd / kKbPerMb, {}, {}, {}, 1});
        table.Add(Row{"growth from 1000 on (MB)", growthMb, {}, "flat (< 1)", growthMb < 1, 2});
        table.Add(Row{"peak resident " + after + " (MB)", queries.hwmKbEnd / kKbPerMb, {}, {}, {}, 1});
        table.Add(Row{"time per query (ms)", queries.msPerQuery, {}, {}, {}, 3});
        table.Add(Row{"CPU per query, caches warm (ms)", queries.cpuPerQueryMs, {}, {}, {}, 3});
        table.Add(Row{"replies lost on the line", double(queries.stalls), {}, {}, {}, 0});
    }

    // Launches the window and an empty one, and splits the time to the first paint into stages. It
    // also leaves the window's size for StartUpUnderX, so it has to run first.
    void StartUp()
    {
        parts.Step(std::to_string(scale.launches) + " launches of each window");
        const StartupRuns runs = FirstPaints(workspace, programs, scale.launches);
        raw.Add("startup/ours/launch_to_paint_ms", runs.window.launchToPaintMs);
        raw.Add("startup/peer/launch_to_paint_ms", runs.bare.launchToPaintMs);
        raw.Add("startup/ours/rss_kb", runs.window.rssKb);
        raw.Add("startup/peer/rss_kb", runs.bare.rssKb);
        const double ours = Percentile(runs.window.launchToPaintMs, 0.5);
        const double bare = Percentile(runs.bare.launchToPaintMs, 0.5);
        table.Add(Section{"Start-up in-process, offscreen, against an empty widgets window"});
        table.Add(Row{"launch to first painted frame, median (ms)", ours, bare, {}, {}, 1});
        table.Add(Row{"launch to first painted frame, p90 (ms)", Percentile(runs.window.launchToPaintMs, 0.9),
                      Percentile(runs.bare.launchToPaintMs, 0.9), {}, {}, 1});
        // Each row names a stage and the member of StartupRun that holds its samples, so one loop
        // can read the same stage from both windows. As each median is taken by itself, the four
        // need not add up to the median of the whole.
        const std::pair<const char*, std::vector<double> StartupRun::*> stages[] = {
            {"of which launch to main(), median (ms)", &StartupRun::loadMs},
            {"of which the application object, median (ms)", &StartupRun::applicationMs},
            {"of which the window made, median (ms)", &StartupRun::windowMs},
            {"of which shown to painted, median (ms)", &StartupRun::paintMs},
        };
        for (const auto& [figure, stage] : stages)
            table.Add(Row{figure, Percentile(runs.window.*stage, 0.5), Percentile(runs.bare.*stage, 0.5), {}, {}, 1});
        table.Add(Row{"resident at first paint, median (MB)", Percentile(runs.window.rssKb, 0.5) / kKbPerMb,
                      Percentile(runs.bare.rssKb, 0.5) / kKbPerMb, {}, {}, 1});
        table.Add(Row{"peak resident at first paint, median (MB)", Percentile(runs.window.hwmKb, 0.5) / kKbPerMb,
                      Percentile(runs.bare.hwmKb, 0.5) / kKbPerMb, {}, {}, 1});
        // Set last, so a part that failed on the way leaves it empty and StartUpUnderX refuses to
        // run.
        windowSize = {runs.width, runs.height};
    }

    // The faster of the serial terminals by a figure: its name and median.
    static std::pair<std::string, double> Least(const std::map<std::string, double>& byTerminal)
    {
        // The map must not be empty, since the result is dereferenced. On a tie the name that
        // sorts first wins, because the map is walked in the order of its keys.
        const auto least = std::min_element(byTerminal.begin(), byTerminal.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
        return *least;
    }

    // Compares launches as seen from outside, through the X server, for the window, two serial
    // terminals and three simpler windows. The empty window is given the size StartUp measured, so
    // that both fill the same area.
    void StartUpUnderX()
    {
        if (!windowSize)
            throw std::runtime_error("the empty window takes the window's size from the start-up in-process, "
                                     "which failed");
        XScreen& x = Screen();
        parts.Step(std::to_string(scale.launchesUnderX) + " launches of each of six programs");
        const SettledStartups runs =
            SettledStartupsUnderX(workspace, programs, x, scale.launchesUnderX, windowSize->first, windowSize->second);
        for (const std::string& name : runs.order) {
            raw.Add("x-startup/" + name + "/launch_to_settled_ms", runs.ms.at(name));
            raw.Add("x-startup/" + name + "/rss_kb", runs.rssKb.at(name));
        }
        const auto median = [&](const std::string& name) { return Percentile(runs.ms.at(name), 0.5); };
        const auto resident = [&](const std::string& name) { return Percentile(runs.rssKb.at(name), 0.5) / kKbPerMb; };
        const double ours = median(kTheWindow);
        // Only the serial terminals go in here, as the goal is set against the faster of them; the
        // simpler windows get rows of their own below.
        std::map<std::string, double> terminals;
        for (const SerialTerminal& terminal : SerialTerminals())
            terminals[terminal.name] = median(terminal.name);
        const auto [faster, fasterMs] = Least(terminals);

        table.Add(Section{"Start-up under Xvfb, launch to the frame settled as an X client sees it; medians of "
                          + std::to_string(scale.launchesUnderX) + " (ms)"});
        for (const auto& [name, ms] : terminals)
            table.Add(Row{"against " + name, ours, ms, {}, {}, 1});
        // Passes when the window needs at most half the time of the faster terminal: with 220 ms
        // for the terminal, 110 ms still meets the goal and 111 ms does not.
        table.Add(Row{"against the faster terminal, " + faster, ours, fasterMs, "ratio <= 0.5", ours <= 0.5 * fasterMs, 1});
        table.Add(Row{"against the plain window, same controls", ours, median(kPlainWindow), {}, {}, 1});
        table.Add(Row{"against its texts alone, no controls", ours, median(kTextFloor), {}, {}, 1});
        table.Add(Row{"against the empty window", ours, median(kEmptyWindow), {}, {}, 1});
        table.Add(Row{"p90 of ours, and of the plain window", Percentile(runs.ms.at(kTheWindow), 0.9),
                      Percentile(runs.ms.at(kPlainWindow), 0.9), {}, {}, 1});
        table.Add(Section{"Resident memory at the settled frame, medians (MB)"});
        // The window is skipped because it is already the left figure of every row here.
        for (const std::string& name : runs.order)
            if (name != kTheWindow)
                table.Add(Row{"against " + name, resident(kTheWindow), resident(name), {}, {}, 1});
    }

    std::string StreamSeconds() const { return std::to_string(scale.streamSeconds) + " s"; }

    // The window or its floor polling the bare simulator under Xvfb.
    PollRun PollUnderX(ShownBy shown)
    {
        XScreen& x = Screen();
        // XEnvironment's entries point the program at this screen. The server's process id is
        // added as one more NAME=value entry, so that the program run can tell whose CPU time to
        // report beside its own.
        std::vector<std::string> environment = XEnvironment(workspace, x);
        environment.push_back(kXServerPid + "=" + std::to_string(x.ServerPid()));
        return PollWithWindow(workspace, programs, 0, kFastPeriodMs, scale.streamSeconds, environment, shown);
    }

    // The window polling under Xvfb; its rows come with the floor's and the terminals'.
    void WindowUnderX()
    {
        // Called for its effect: Xvfb is up before the step is named, so a failure to start it is
        // not reported as a failure of the polling.
        Screen();
        parts.Step("the window polling under Xvfb, " + StreamSeconds());
        // Assigned only when the run returns. Both cost parts that follow check it and throw when
        // it is empty, instead of comparing with nothing.
        windowUnderX = PollUnderX(ShownBy::TheWindow);
    }

    // Sets the window's stored run against each serial terminal showing the same stream of
    // replies. The window is not run again here; its figures come from WindowUnderX, which must
    // have run for the same streamSeconds.
    void CostPerReply()
    {
        if (!windowUnderX)
            throw std::runtime_error("it stands beside the window's run under Xvfb, which failed");
        const std::string each = StreamSeconds();
        XScreen& x = Screen();
        const PollRun& window = *windowUnderX;
        std::map<std::string, double> terminals;
        std::map<std::string, double> xServer; // its CPU while each terminal showed the replies
        std::map<std::string, int> unread;
        for (const SerialTerminal& terminal : SerialTerminals()) {
            parts.Step(std::string(terminal.name) + " in its hex display, " + each);
            const HexStreamRun run = HexStream(workspace, programs, x, terminal, scale.streamSeconds);
            terminals[terminal.name] = run.cpuPerReplyMs;
            xServer[terminal.name] = run.xServerCpuPerReplyMs;
            unread[terminal.name] = run.unread;
            // The path is empty when no picture was taken. It goes to the error output, apart from
            // the table, for someone to check that the terminal did show the replies.
            if (!run.picture.empty())
                std::cerr << "luxbench: " << terminal.name << " as it showed the replies: "
                          << std::filesystem::absolute(run.picture).string() << std::endl;
        }
        const double ours = window.cpuPerPollMs;
        // The terminal is chosen by its own CPU alone; the X server's share is shown below but
        // does not affect the choice or the goal.
        const auto [cheaper, cheaperMs] = Least(terminals);
        table.Add(Section{"Cost per reply under Xvfb, 20 replies a second for " + each
                          + "; user + system CPU, idle included (ms)"});
        for (const auto& [name, ms] : terminals)
            table.Add(Row{"against " + name + " in its hex display", ours, ms, {}, {}, 3});
        table.Add(Row{"against the cheaper terminal, " + cheaper, ours, cheaperMs, "ratio <= 0.5",
                      ours <= 0.5 * cheaperMs, 3});
        // Not in the goal: what the X server does with the pixels each program sends it.
        for (const auto& [name, ms] : xServer)
            table.Add(Row{"Xvfb's CPU per reply, against " + name, window.xServerCpuPerPollMs, ms, {}, {}, 3});
        // Bytes left unread mean that the terminal did not handle the whole stream, so its cost
        // per reply would look too low. Hence the goal of 0 for the peer, though the count stands
        // in the first column.
        for (const auto& [name, bytes] : unread)
            table.Add(Row{"bytes " + name + " left unread", double(bytes), {}, "0", bytes == 0, 0});
    }

    // The least Qt program putting the same pixels on the same screen, run
    // right after the window: what of the window's cost is Qt's own.
    void CostPerReplyFloor()
    {
        // A stored run also means that Xvfb is up, so PollUnderX finds the screen and the step
        // named below stays in place.
        if (!windowUnderX)
            throw std::runtime_error("it stands beside the window's run under Xvfb, which failed");
        parts.Step("the least Qt program polling under Xvfb, " + StreamSeconds());
        const PollRun floor = PollUnderX(ShownBy::TheFloor);
        table.Add(Section{"Cost per reply under Xvfb, against the same pixels from the least Qt program (ms)"});
        table.Add(Row{"CPU per reply", windowUnderX->cpuPerPollMs, floor.cpuPerPollMs, {}, {}, 3});
        table.Add(Row{"Xvfb's CPU per reply", windowUnderX->xServerCpuPerPollMs, floor.xServerCpuPerPollMs, {}, {}, 3});
        // The sum matters because drawing can move between a program and the X server: 0.30 + 0.20
        // ms costs the machine as much as 0.20 + 0.30 ms, though the first row alone would favour
        // the second.
        table.Add(Row{"the two together", windowUnderX->cpuPerPollMs + windowUnderX->xServerCpuPerPollMs,
                      floor.cpuPerPollMs + floor.xServerCpuPerPollMs, {}, {}, 3});
    }
};

// The load average over the last minute: other work on the machine.
std::string Load()
{
    double load[1] = {};
    // getloadavg returns how many averages it filled in, or -1, so anything but 1 counts as
    // unknown.
    return getloadavg(load, 1) == 1 ? Fixed(load[0], 2) : "unknown";
}

} // namespace

// Reads the options, runs the parts in the order their shared results require, and prints the
// table at the end. A part's failure lets the others go on and shows up only in the exit status.
int main(int argc, char** argv)
{
    bool quick = false;
    bool startUpAndCostOnly = false;
    bool latencyAndCostOnly = false;
    std::string rawName = DefaultRawName();
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--quick") {
            // The two selections exclude each other: whichever comes second fails its condition
            // and falls through to the usage message. So does --raw as the last argument, without
            // a file name.
            quick = true;
        } else if (argument == "--start-up-and-cost" && !latencyAndCostOnly) {
            startUpAndCostOnly = true;
        } else if (argument == "--latency-and-cost" && !startUpAndCostOnly) {
            latencyAndCostOnly = true;
        } else if (argument == "--raw" && i + 1 < argc) {
            rawName = argv[++i];
        } else {
            std::cerr << "usage: luxbench [--quick] [--start-up-and-cost | --latency-and-cost] [--raw FILE]\n";
            return 2;
        }
    }
    // The 0 keeps a platform the user has already set. It is done before any part runs, so that
    // programs started later can inherit it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    try {
        // Taken before the first run, because the benchmark's own work raises the average read at
        // the end.
        const std::string loadBefore = Load();
        Benchmark bench(quick ? kQuick : kFull,
                        {LUXSIM_PROGRAM, BENCH_WINDOW_PROGRAM, FIRST_PAINT_WINDOW_PROGRAM, FIRST_PAINT_BARE_PROGRAM,
                         TOOL_PROGRAM, PLAIN_WINDOW_PROGRAM, TEXT_FLOOR_PROGRAM, WINDOW_FLOOR_PROGRAM,
                         MODEM_LINES_SHIM},
                        rawName);
        Parts& parts = bench.parts;
        // With neither selection everything runs. Each selection drops the parts that do not
        // belong to it; the three parts on polling under Xvfb run in every case.
        const bool all = !startUpAndCostOnly && !latencyAndCostOnly;
        // The polling comes first because it fills fast, which the latency on the simulator and
        // the cost while polling read.
        if (all)
            for (const int baud : {0, kWireBaud})
                for (const int period : {kFastPeriodMs, kSlowPeriodMs})
                    parts.Run("polling " + Benchmark::PollingRun(baud, period), [&] { bench.Polling(baud, period); });
        if (!startUpAndCostOnly) {
            parts.Run("latency with an instant reply", [&] { bench.LatencyInstant(); });
            for (const int baud : {0, kWireBaud})
                parts.Run("latency on the simulator, " + LineName(baud), [&] { bench.LatencyOnSimulator(baud); });
        }
        if (all) {
            parts.Run("cost while polling", [&] { bench.CostWhilePolling(); });
            parts.Run(std::to_string(bench.scale.queries) + " queries back to back", [&] { bench.Memory(); });
        }
        if (!latencyAndCostOnly) {
            parts.Run("start-up in-process", [&] { bench.StartUp(); });
            parts.Run("start-up under Xvfb", [&] { bench.StartUpUnderX(); });
        }
        // The window's run has to precede the two comparisons. The least Qt program follows at
        // once, so that the state of the machine changes little between them.
        parts.Run("the window polling under Xvfb", [&] { bench.WindowUnderX(); });
        parts.Run("cost per reply under Xvfb, the least Qt program", [&] { bench.CostPerReplyFloor(); });
        parts.Run("cost per reply under Xvfb", [&] { bench.CostPerReply(); });
        // Stops using Xvfb before the closing load average is read and the report is printed.
        bench.screen.reset();

        std::cout << "\nMachine: " << sysconf(_SC_NPROCESSORS_ONLN) << " cores; load average " << loadBefore
                  << " at the start, " << Load() << " at the end"
                  << (quick ? "; --quick run: short runs, rough figures" : "") << '\n'
                  << "Peers: mbpoll (libmodbus) for polling and latency (its poll spacing minus its period);"
                     " the serial terminals CuteCom and GtkTerm, a plain Qt window with the same controls and an"
                     " empty one for start-up and the cost per reply under Xvfb; the window's texts alone for"
                     " start-up; the least Qt program showing the same pixels over the same line for the latency"
                     " and the cost per reply.\n\n";
        bench.table.Print(std::cout);
        std::cout << "\nRaw samples: " << std::filesystem::absolute(rawName).string() << '\n';
        // The workspace is kept only after a failure, when the error output in it is of use.
        if (parts.AnyFailed()) {
            bench.workspace.Keep();
            std::cerr << "luxbench: some parts failed (see the table); the programs' error output is kept in "
                      << bench.workspace.ErrorLog() << '\n';
            return 1;
        }
    } catch (const std::exception& error) {
        // Reached by errors outside the parts, such as one thrown while the Benchmark is being
        // made; no table is promised then.
        std::cerr << "luxbench: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
