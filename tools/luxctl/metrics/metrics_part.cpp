// The metrics part's entry, the one symbol luxctl looks up in it.
#include "luxctl/metrics/metrics_endpoint.h"
#include "luxctl/metrics/metrics_part.h"

extern "C" Q_DECL_EXPORT ReadingSink* luxctl_metrics_endpoint(const QString& address, int baud, std::uint8_t station,
                                                              std::function<PollFacts()> facts, QString* error)
{
    std::optional<MetricsSettings> settings = ParseMetricsAddress(address, error);
    if (!settings)
        return nullptr;
    settings->baud = baud;
    settings->station = station;
    return ServeMetrics(*settings, std::move(facts), error).release();
}

// The entry's type as luxctl calls it.
static_assert(std::is_same_v<decltype(&luxctl_metrics_endpoint), MetricsPartEntry>);
