#pragma once

// Clocks and memory figures of a process, shared by the benchmark programs.

#include <cstdint>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// CLOCK_MONOTONIC in nanoseconds: the clock the simulator stamps requests
// with, so times taken here and there compare directly.
inline std::int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * kNanosPerSecond + now.tv_nsec;
}

// User plus system CPU time in a resource usage record.
inline std::int64_t CpuNs(const rusage& usage)
{
    const auto ns = [](const timeval& t) { return std::int64_t(t.tv_sec) * kNanosPerSecond + t.tv_usec * 1000; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

inline std::int64_t ProcessCpuNs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return CpuNs(usage);
}

// User plus system time of another process so far, from /proc/<pid>/stat
// (to the clock tick); -1 when it is gone.
inline std::int64_t ProcessCpuNs(const std::string& pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return -1;
    // The fields after the command name, which ends with the last ')':
    // state is the 3rd field of the line, utime and stime the 14th and 15th.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 14; ++i)
        fields >> field;
    long long user = 0, system = 0;
    fields >> user >> system;
    return (user + system) * kNanosPerSecond / sysconf(_SC_CLK_TCK);
}

// A field of /proc/<pid>/status given in kB ("VmRSS", "VmHWM"), -1 when absent.
// pid "self" reads this process.
inline long StatusKb(const std::string& pid, const std::string& field)
{
    std::ifstream status("/proc/" + pid + "/status");
    const std::string prefix = field + ':';
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(prefix))
            return std::stol(line.substr(prefix.size()));
    return -1;
}

} // namespace bench
