// bench_chart: luxctl-chart drawing a day at 20 readings a second (1.7 million
// rows), as a whole process, beside a log of 1000 rows: wall time and peak
// resident memory of each, the median of three runs, PNG and SVG. The goals:
// a few seconds for the day, and memory flat (the day needs no more than the
// short log plus a few MB).
#include "child_process.h"
#include "process_facts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int kRuns = 3;

struct Figures {
    double seconds;
    long maxRssKb;
};

// A day's log of the simulator's daylight at 20 readings a second, to path.
void WriteLog(long rows, const std::string& path)
{
    bench::ChildProcess writer({DAYLIGHT_LOG_PROGRAM, "--period", "50", "--duration", std::to_string(rows / 20),
                                "--start", "2026-12-31T00:00:00.000+01:00"},
                               "/dev/null");
    std::ofstream log(path);
    while (const auto line = writer.ReadLine(10'000))
        log << *line << '\n';
    writer.Wait();
}

Figures Draw(const std::string& log, const std::string& picture)
{
    std::vector<Figures> runs;
    for (int run = 0; run < kRuns; ++run) {
        const std::int64_t start = bench::MonotonicNs();
        bench::ChildProcess chart({LUXCTL_CHART_PROGRAM, log, "-o", picture}, "/dev/null");
        chart.ReadAllLines();
        const auto exit = chart.Wait();
        if (!WIFEXITED(exit.status) || WEXITSTATUS(exit.status) != 0) {
            std::fprintf(stderr, "luxctl-chart failed on %s\n", log.c_str());
            std::exit(1);
        }
        runs.push_back({double(bench::MonotonicNs() - start) / bench::kNanosPerSecond, exit.maxRssKb});
    }
    std::sort(runs.begin(), runs.end(), [](const Figures& a, const Figures& b) { return a.seconds < b.seconds; });
    return runs[kRuns / 2];
}

} // namespace

int main()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_chart";
    std::filesystem::create_directories(dir);
    std::printf("%-10s %-6s %10s %10s %14s\n", "rows", "format", "log MB", "wall s", "peak RSS MB");
    for (const long rows : {1000L, 24L * 3600 * 20}) {
        const std::string log = (dir / ("day-" + std::to_string(rows) + ".csv")).string();
        WriteLog(rows, log);
        const double logMb = double(std::filesystem::file_size(log)) / 1e6;
        for (const char* format : {"png", "svg"}) {
            const Figures figures = Draw(log, (dir / (std::string("chart.") + format)).string());
            std::printf("%-10ld %-6s %10.1f %10.2f %14.1f\n", rows, format, logMb, figures.seconds,
                        figures.maxRssKb / 1024.0);
        }
    }
    std::filesystem::remove_all(dir);
    return 0;
}
