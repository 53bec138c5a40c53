// luxctl beside the peer mbpoll: polling at 50 ms, bare and at 9600 baud, over
// tcp:// through ser2net and over modbus-tcp:// (the period, its jitter and its
// losses as the simulator heard the requests, and the CPU per poll, with the
// floors of a bare exchange beside it: in C, and on the pseudo-terminal also as
// a Qt program), and one read as a whole process, launch to exit, with the
// floors of a bare read in C and as a Qt program; then poll --metrics, its CPU
// per poll scraped every second beside without it, and its jitter while hammered.
//   luxctl_bench [--quick]
// --quick makes every run short, for a smoke test; the figures then mean little.
// A part that fails is named in the table with the step it was at, and the
// run goes on; the exit status is 1 when any part failed, 2 for bad usage.
#include "child_process.h"
#include "loopback.h"
#include "metrics_client.h"
#include "process_facts.h"
#include "report.h"
#include "runs.h"
#include "samples.h"
#include "ser2net_server.h"

#include <QCoreApplication>

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace bench;
using namespace std::chrono_literals;

constexpr int kPeriodMs = 50;
constexpr int kWireBaud = 9600;

struct Sizes {
    int pollSeconds;
    int reads;
};
constexpr Sizes kFull{60, 40};
constexpr Sizes kQuick{5, 5};

// Only the simulator and mbpoll are started here.
Programs LuxsimAndMbpoll()
{
    Programs programs;
    programs.luxsim = LUXSIM_PROGRAM;
    return programs;
}
const Programs kPrograms = LuxsimAndMbpoll();

// The port at 9600 baud, as mbpoll sets it.
std::vector<std::string> Luxctl(const std::string& device, std::vector<std::string> command)
{
    command.insert(command.begin(), LUXCTL_PROGRAM);
    command.insert(command.end(), {"--port", device, "--baud", std::to_string(kWireBaud)});
    return command;
}

// A poller that ends by itself after its run, the sensor logging its requests to requestLog.
PollRun PollToEnd(const Workspace& workspace, const std::vector<std::string>& command, const std::string& requestLog)
{
    const std::int64_t start = MonotonicNs();
    bench::ChildProcess poll(command, workspace.ErrorLog());
    poll.ReadAllLines();
    const std::int64_t stop = MonotonicNs();
    const bench::ChildProcess::Exit exit = poll.Wait();
    if (exit.status != 0)
        throw std::runtime_error(command[0] + " failed; see " + workspace.ErrorLog());
    return ProcessPollRun(ReadRequestLog(requestLog), kPeriodMs, start, stop, exit.cpuNs);
}

PollRun PollWithLuxctl(const Workspace& workspace, const std::string& port, const std::string& requestLog,
                       int seconds)
{
    return PollToEnd(workspace,
                     Luxctl(port, {"poll", "--period", std::to_string(kPeriodMs), "--duration",
                                   std::to_string(seconds), "--format", "csv"}),
                     requestLog);
}

// The floor: the same exchange and row with nothing else, `wire` "rtu" or "mbap".
PollRun PollBare(const Workspace& workspace, const std::string& wire, int port, const std::string& requestLog,
                 int seconds)
{
    return PollToEnd(workspace, {BARE_EXCHANGE_PROGRAM, wire, std::to_string(port), std::to_string(seconds)},
                     requestLog);
}

struct PtyRuns {
    PollRun luxctl;
    PollRun bare;
    PollRun bareQt;
};

// luxctl, then the floors in C and as a Qt program, on one luxsim at `baud` (0: bare).
PtyRuns PollOnPty(const Workspace& workspace, int baud, int seconds)
{
    const std::string log = workspace.File("luxctl-poll-" + std::to_string(baud) + ".log");
    const Simulator sensor(workspace, kPrograms, {}, baud, log);
    const auto bare = [&](const char* program) {
        return PollToEnd(workspace, {program, "serial", sensor.SerialPath(), std::to_string(seconds)}, log);
    };
    PtyRuns runs;
    runs.luxctl = PollWithLuxctl(workspace, sensor.SerialPath(), log, seconds);
    runs.bare = bare(BARE_EXCHANGE_PROGRAM);
    runs.bareQt = bare(BARE_QT_EXCHANGE_PROGRAM);
    return runs;
}

struct NetworkRuns {
    PollRun luxctl;
    PollRun bare;
    PollRun mbpoll; // over Modbus TCP only
};

// RTU frames over TCP through ser2net's raw accepter to luxsim on a bare
// pseudo-terminal (ser2net sets it to 9600 8N1, which a bare one ignores).
NetworkRuns PollThroughSer2net(const Workspace& workspace, Parts& parts, int seconds)
{
    const std::string log = workspace.File("ser2net.log");
    const Simulator sensor(workspace, kPrograms, {}, 0, log);
    parts.Step("starting ser2net");
    Ser2netServer server(QString::fromStdString(sensor.SerialPath()), Ser2netServer::Accepter::Raw);
    if (!server.start())
        throw std::runtime_error("ser2net did not start");
    NetworkRuns runs;
    parts.Step("luxctl polling through ser2net");
    runs.luxctl = PollWithLuxctl(workspace, server.url().toStdString(), log, seconds);
    parts.Step("a bare exchange through ser2net");
    runs.bare = PollBare(workspace, "rtu", server.port(), log, seconds);
    return runs;
}

// mbpoll -m tcp, luxctl and the floor in turn against one luxsim listening as a Modbus TCP device.
NetworkRuns PollOverModbusTcp(const Workspace& workspace, Parts& parts, int seconds)
{
    const std::string log = workspace.File("modbus-tcp.log");
    const Simulator sensor(workspace, kPrograms, Simulator::Listening{"modbus-tcp://127.0.0.1:0"}, log);
    NetworkRuns runs;
    parts.Step("mbpoll -m tcp polling");
    runs.mbpoll = PollWithMbpollOverTcp(workspace, kPrograms, sensor, log, kPeriodMs, seconds);
    parts.Step("luxctl polling over modbus-tcp://");
    runs.luxctl = PollWithLuxctl(workspace, sensor.SerialPath(), log, seconds);
    parts.Step("a bare exchange over Modbus TCP");
    runs.bare = PollBare(workspace, "mbap", sensor.Port(), log, seconds);
    return runs;
}

// Launch to exit of one run of the program, in ms.
double WholeProcessMs(const Workspace& workspace, const std::vector<std::string>& arguments)
{
    const std::int64_t start = MonotonicNs();
    bench::ChildProcess process(arguments, workspace.ErrorLog());
    process.ReadAllLines();
    if (process.Wait().status != 0)
        throw std::runtime_error(arguments[0] + " failed; see " + workspace.ErrorLog());
    return double(MonotonicNs() - start) / 1e6;
}

// The median launch to exit of each program, in ms, over `runs` rounds that
// take the programs in turn, so that a busier moment of the machine falls on
// all of them alike.
std::vector<double> MedianWholeProcessMs(const Workspace& workspace,
                                         const std::vector<std::vector<std::string>>& programs, int runs)
{
    std::vector<std::vector<double>> ms(programs.size());
    for (int round = 0; round < runs; ++round)
        for (std::size_t k = 0; k < programs.size(); ++k)
            ms[k].push_back(WholeProcessMs(workspace, programs[k]));
    std::vector<double> medians;
    for (const std::vector<double>& each : ms)
        medians.push_back(Percentile(each, 0.5));
    return medians;
}

// A floor's name in the table, and its run on the same line as ours.
using Floors = std::vector<std::pair<std::string, const PollRun*>>;

// The rows of a poll beside the peer's, then the CPU per poll of each floor.
void AddPollRows(Table& table, const std::string& title, const PollRun& ours, const PollRun& peer,
                 const Floors& floors)
{
    const double lowest = kPeriodMs * 0.998, highest = kPeriodMs * 1.002;
    table.Add(Section{title});
    table.Add(Row{"mean period (ms)", ours.period.meanMs, peer.period.meanMs, "50 +- 0.2 %",
                  ours.period.meanMs >= lowest && ours.period.meanMs <= highest, 3});
    table.Add(Row{"p99 jitter (ms)", ours.period.p99DevMs, peer.period.p99DevMs, "<= 0.2", ours.period.p99DevMs <= 0.2, 3});
    table.Add(Row{"lost", double(ours.period.lost()), double(peer.period.lost()), "", std::nullopt, 0});
    table.Add(Row{"CPU per poll (ms)", ours.cpuPerPollMs, peer.cpuPerPollMs, "<= the peer's",
                  ours.cpuPerPollMs <= peer.cpuPerPollMs, 3});
    for (const auto& [name, floor] : floors)
        table.Add(Row{"CPU per poll, " + name + " (ms)", floor->cpuPerPollMs, peer.cpuPerPollMs, "", std::nullopt, 3});
}

// The CPU of Qt's HTTP server alone (the floor of a scrape) run for
// `seconds`, in ms, and the scrapes it answered, with a client every `pause`
// or none.
std::pair<double, int> HttpServerFloor(const Workspace& workspace, int seconds,
                                       std::optional<std::chrono::milliseconds> pause)
{
    const quint16 port = FreeLoopbackPort();
    bench::ChildProcess server({HTTP_SERVER_FLOOR_PROGRAM, std::to_string(port), std::to_string(seconds)},
                               workspace.ErrorLog());
    std::optional<MetricsClient> asking;
    if (pause)
        asking.emplace(port, *pause, MetricsClient::Connection::Kept);
    server.ReadAllLines();
    const int scrapes = asking ? asking->answered() : 0;
    asking.reset();
    const bench::ChildProcess::Exit exit = server.Wait();
    if (exit.status != 0)
        throw std::runtime_error(std::string("the HTTP server's floor failed; see ") + workspace.ErrorLog());
    return {double(exit.cpuNs) / 1e6, scrapes};
}

// luxctl poll --metrics on a bare line: the CPU per poll while Prometheus'
// pace of one scrape a second is kept on one connection, beside the same
// poll without the endpoint, in turns (the lowest of each kind, the machine's
// noise being what differs); then the ticks' jitter while one client asks
// for /metrics as fast as it is answered, a new connection each time; and
// one scrape's CPU beside Qt's HTTP server alone.
void AddMetricsRows(Table& table, const Workspace& workspace, int seconds, int hammerSeconds)
{
    constexpr int kTurns = 3;
    const std::string log = workspace.File("metrics.log");
    const Simulator sensor(workspace, kPrograms, {}, 0, log);
    struct ScrapedRun {
        PollRun run;
        int scrapes = 0;
    };
    const auto poll = [&](int forSeconds, std::optional<MetricsClient::Connection> client,
                          std::chrono::milliseconds pause) {
        std::vector<std::string> command = {"poll", "--period", std::to_string(kPeriodMs), "--duration",
                                            std::to_string(forSeconds), "--format", "csv"};
        const quint16 port = FreeLoopbackPort();
        std::optional<MetricsClient> asking;
        if (client) {
            command.insert(command.end(), {"--metrics", std::to_string(port)});
            asking.emplace(port, pause, *client);
        }
        ScrapedRun scraped{PollToEnd(workspace, Luxctl(sensor.SerialPath(), command), log)};
        scraped.scrapes = asking ? asking->answered() : 0;
        return scraped;
    };
    const int turn = std::max(1, seconds / kTurns);
    std::vector<PollRun> plain, scraped;
    for (int i = 0; i < kTurns; ++i) {
        plain.push_back(poll(turn, std::nullopt, 0ms).run);
        scraped.push_back(poll(turn, MetricsClient::Connection::Kept, 1s).run);
    }
    const auto lowestCpu = [](const std::vector<PollRun>& runs) {
        return std::ranges::min(runs, {}, &PollRun::cpuPerPollMs).cpuPerPollMs;
    };
    const PollRun hammered = poll(hammerSeconds, MetricsClient::Connection::PerRequest, 0ms).run;
    const double withScrapes = lowestCpu(scraped), without = lowestCpu(plain);
    table.Add(Section{"luxctl poll every 50 ms, bare, with --metrics (ours) beside without (peer)"});
    table.Add(Row{"CPU per poll, scraped every second (ms)", withScrapes, without, "<= 1.05 x without",
                  withScrapes <= without * 1.05, 3});
    table.Add(Row{"p99 jitter, /metrics hammered (ms)", hammered.period.p99DevMs, plain.front().period.p99DevMs,
                  "<= 0.2", hammered.period.p99DevMs <= 0.2, 3});
    table.Add(Row{"lost, /metrics hammered", double(hammered.period.lost()), double(plain.front().period.lost()), "",
                  std::nullopt, 0});

    // What one scrape costs, from many on a kept connection, beside the
    // floor: Qt's HTTP server alone with a text as long; and what a scrape a
    // second then adds to a poll's CPU.
    const ScrapedRun often = poll(hammerSeconds, MetricsClient::Connection::Kept, 10ms);
    const PollRun quiet = poll(hammerSeconds, std::nullopt, 0ms).run;
    const double polls = hammerSeconds * 1000.0 / kPeriodMs;
    const double oursPerScrape =
        (often.run.cpuPerPollMs - quiet.cpuPerPollMs) * polls / std::max(often.scrapes, 1);
    const auto [floorIdleMs, noScrapes] = HttpServerFloor(workspace, hammerSeconds, std::nullopt);
    const auto [floorBusyMs, floorScrapes] = HttpServerFloor(workspace, hammerSeconds, 10ms);
    const double floorPerScrape = (floorBusyMs - floorIdleMs) / std::max(floorScrapes, 1);
    const double pollsPerSecond = 1000.0 / kPeriodMs;
    table.Add(Section{"one scrape of /metrics, kept connection, every 10 ms, beside Qt's HTTP server alone (peer)"});
    table.Add(Row{"CPU per scrape (ms)", oursPerScrape, floorPerScrape, "", std::nullopt, 3});
    table.Add(Row{"a scrape a second, share of a poll's CPU", oursPerScrape / pollsPerSecond / without,
                  floorPerScrape / pollsPerSecond / without, "<= 0.05",
                  oursPerScrape / pollsPerSecond / without <= 0.05, 3});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv); // for ser2net's QProcess
    const bool quick = argc == 2 && std::string(argv[1]) == "--quick";
    if (argc > 1 && !quick) {
        std::cerr << "usage: luxctl_bench [--quick]\n";
        return 2;
    }
    const Sizes sizes = quick ? kQuick : kFull;
    try {
        Workspace workspace;
        Table table;
        Parts parts(table, "luxctl_bench");
        for (const int baud : {0, kWireBaud}) {
            const std::string line = baud ? std::to_string(baud) + " baud" : "bare";
            parts.Run("polling every 50 ms, " + line, [&] {
                parts.Step("luxctl and a bare exchange polling, " + line);
                const PtyRuns ours = PollOnPty(workspace, baud, sizes.pollSeconds);
                parts.Step("mbpoll polling, " + line);
                const PollRun peer = PollWithMbpoll(workspace, kPrograms, baud, kPeriodMs, sizes.pollSeconds);
                AddPollRows(table, "luxctl poll every 50 ms beside mbpoll -l 50, " + line, ours.luxctl, peer,
                            {{"a bare exchange", &ours.bare}, {"the same as a Qt program", &ours.bareQt}});
            });
        }

        // Through ser2net, then over Modbus TCP: mbpoll's run between luxctl's two.
        parts.Run("polling every 50 ms over TCP", [&] {
            const NetworkRuns throughSer2net = PollThroughSer2net(workspace, parts, sizes.pollSeconds);
            const NetworkRuns modbusTcp = PollOverModbusTcp(workspace, parts, sizes.pollSeconds);
            AddPollRows(table, "luxctl poll every 50 ms over tcp:// through ser2net to luxsim bare, beside mbpoll -m tcp",
                        throughSer2net.luxctl, modbusTcp.mbpoll, {{"a bare exchange", &throughSer2net.bare}});
            AddPollRows(table, "luxctl poll every 50 ms over modbus-tcp:// to luxsim, beside mbpoll -m tcp -l 50",
                        modbusTcp.luxctl, modbusTcp.mbpoll, {{"a bare exchange", &modbusTcp.bare}});
        });

        parts.Run("one read as a whole process", [&] {
            const Simulator sensor(workspace, kPrograms, {}, kWireBaud, workspace.File("reads.log"));
            parts.Step("luxctl read, mbpoll -1 and the floors, " + std::to_string(sizes.reads) + " rounds");
            const std::vector<double> readMs = MedianWholeProcessMs(
                workspace,
                {Luxctl(sensor.SerialPath(), {"read"}), MbpollCommand(kPrograms, sensor.SerialPath(), {"-1"}),
                 {BARE_EXCHANGE_PROGRAM, "read", sensor.SerialPath()},
                 {BARE_QT_EXCHANGE_PROGRAM, "read", sensor.SerialPath()}},
                sizes.reads);
            const double ours = readMs[0], peer = readMs[1];
            table.Add(Section{"one read as a whole process, launch to exit, 9600 baud (median)"});
            table.Add(Row{"luxctl read beside mbpoll -1 (ms)", ours, peer, "<= 0.6 x the peer's", ours <= 0.6 * peer, 2});
            table.Add(Row{"a bare read, the exchange and its row (ms)", readMs[2], peer, "", std::nullopt, 2});
            table.Add(Row{"the same bare read as a Qt program (ms)", readMs[3], peer, "", std::nullopt, 2});
        });

        parts.Run("station scans", [&] {
            const Simulator sensor(workspace, kPrograms, {}, kWireBaud, workspace.File("scan.log"));
            const auto scanMs = [&](const std::vector<std::string>& arguments) {
                parts.Step("luxctl scan");
                return WholeProcessMs(workspace, Luxctl(sensor.SerialPath(), arguments));
            };
            const double fullMs =
                scanMs({"scan", "--bauds", std::to_string(kWireBaud), "--stations", "1-247", "--timeout", "100"});
            table.Add(Section{"a full station scan at one baud, --timeout 100"});
            table.Add(Row{"luxctl scan --stations 1-247 (s)", fullMs / 1000, std::nullopt, "< 30", fullMs < 30'000, 1});

            // A probe's default wait is its wire time at the baud and a margin;
            // the peer is the fixed 500 ms a probe that scan waited before.
            const double wireTimed = scanMs({"scan", "--stations", "1-20"});
            const double fixed = scanMs({"scan", "--stations", "1-20", "--timeout", "500"});
            table.Add(Section{"scan --stations 1-20 at the six default bauds, beside a fixed 500 ms a probe"});
            table.Add(Row{"luxctl scan, the default wait (s)", wireTimed / 1000, fixed / 1000, "<= half the peer's",
                          wireTimed <= fixed / 2, 1});
        });

        parts.Run("poll --metrics, scraped and hammered",
                  [&] { AddMetricsRows(table, workspace, sizes.pollSeconds, quick ? 5 : 10); });

        std::cout << "luxctl beside mbpoll (libmodbus)" << (quick ? "; --quick run: short runs, rough figures" : "")
                  << "\n\n";
        table.Print(std::cout);
        if (parts.AnyFailed()) {
            workspace.Keep();
            std::cerr << "luxctl_bench: some parts failed (see the table); the programs' error output is kept in "
                      << workspace.ErrorLog() << '\n';
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "luxctl_bench: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
