#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The value below which a share p (0 to 1) of the samples lie, by nearest
// rank; 0 for no samples.
double Percentile(std::vector<double> samples, double p);
double Mean(const std::vector<double>& samples);

// The request times in a simulator's request log, one per line, in order.
std::vector<std::int64_t> ReadRequestLog(const std::string& path);

// How well a run of requests kept its set period.
struct PeriodFigures {
    double meanMs = 0;     // the achieved period
    double p50DevMs = 0;   // of |interval - set period|
    double p99DevMs = 0;
    double maxDevMs = 0;
    double driftMs = 0;    // how much later than due the end of the run came than its start
    long expected = 0;     // requests due at the set period from the first one to the end of the run
    long logged = 0;
    long lost() const { return expected - logged; }
    std::vector<double> intervalsMs;
};

// requestNs: when each request reached the sensor; startNs to stopNs: the run.
// The drift shows requests falling behind (or ahead of) the set period.
PeriodFigures MeasurePeriod(const std::vector<std::int64_t>& requestNs, std::int64_t periodNs, std::int64_t startNs,
                            std::int64_t stopNs);

} // namespace bench
