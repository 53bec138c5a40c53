#pragma once

#include "luxctl/metrics/poll_facts.h"
#include "luxctl/reading_sinks.h"

#include <QString>

#include <cstdint>
#include <functional>

// The metrics part of luxctl, a plug-in beside the program
// (parts/optional_part.h) that only a poll with --metrics loads: it holds the
// endpoint and links Qt's HTTP server and network modules.
inline constexpr char kMetricsPart[] = "metrics";
inline constexpr char kMetricsPartEntry[] = "luxctl_metrics_endpoint";

// The part's entry: the endpoint at `address` (as --metrics takes it, see
// ParseMetricsAddress) for `station` on a line at `baud`, asking `facts` at
// each reading; nullptr with *error a sentence when the address is no
// address or cannot be served on.
using MetricsPartEntry = ReadingSink* (*)(const QString& address, int baud, std::uint8_t station,
                                          std::function<PollFacts()> facts, QString* error);
