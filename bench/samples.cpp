#include "samples.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>

namespace bench {

namespace {

constexpr double kNanosPerMs = 1e6;

} // namespace

double Percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::ranges::sort(samples);
    const auto rank = std::size_t(std::ceil(p * double(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

double Mean(const std::vector<double>& samples)
{
    return samples.empty() ? 0 : std::accumulate(samples.begin(), samples.end(), 0.0) / double(samples.size());
}

std::vector<std::int64_t> ReadRequestLog(const std::string& path)
{
    std::ifstream log(path);
    std::vector<std::int64_t> times;
    std::string rest;
    for (std::int64_t time = 0; log >> time && std::getline(log, rest);)
        times.push_back(time);
    return times;
}

PeriodFigures MeasurePeriod(const std::vector<std::int64_t>& requestNs, std::int64_t periodNs, std::int64_t startNs,
                            std::int64_t stopNs)
{
    PeriodFigures figures;
    figures.logged = long(requestNs.size());
    if (requestNs.empty()) {
        figures.expected = long((stopNs - startNs) / periodNs);
        return figures;
    }
    // Counted from where the schedule began: the first request (which the
    // window sends a period after the start and the peer at once), or earlier
    // when the requests after it show it came late. Through ser2net the first
    // request waits for the far end to be opened, and counting from it would
    // leave the last request out of the run.
    std::int64_t scheduleStart = requestNs.front();
    for (std::size_t i = 1; i < requestNs.size(); ++i)
        scheduleStart = std::min(scheduleStart, requestNs[i] - std::int64_t(i) * periodNs);
    figures.expected = 1 + long((stopNs - scheduleStart) / periodNs);
    if (requestNs.size() < 2)
        return figures;

    std::vector<double> deviations;
    for (std::size_t i = 1; i < requestNs.size(); ++i) {
        const double interval = double(requestNs[i] - requestNs[i - 1]) / kNanosPerMs;
        figures.intervalsMs.push_back(interval);
        deviations.push_back(std::abs(interval - double(periodNs) / kNanosPerMs));
    }
    figures.meanMs = Mean(figures.intervalsMs);
    figures.p50DevMs = Percentile(deviations, 0.50);
    figures.p99DevMs = Percentile(deviations, 0.99);
    figures.maxDevMs = *std::ranges::max_element(deviations);
    // The n-th request's lateness against the first plus n periods; the drift
    // is how much later the last tenth of the run came than the first tenth,
    // by their medians, so that one late request is not taken for drift (a
    // lost one is: every request after it is a period later).
    std::vector<double> lateness;
    for (std::size_t i = 0; i < requestNs.size(); ++i)
        lateness.push_back(double(requestNs[i] - requestNs[0] - std::int64_t(i) * periodNs) / kNanosPerMs);
    const auto tenth = std::ptrdiff_t(std::max<std::size_t>(1, lateness.size() / 10));
    figures.driftMs = Percentile({lateness.end() - tenth, lateness.end()}, 0.5) -
                      Percentile({lateness.begin(), lateness.begin() + tenth}, 0.5);
    return figures;
}

} // namespace bench
