#pragma once

#include "luxctl/metrics/poll_facts.h"
#include "luxctl/reading.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

// The upper bounds, in seconds, of the round-trip histogram's buckets for a
// line at `baud`: multiples of the time the request and its reply take on
// the wire, so that a line at 4800 baud and one at 19200 both spread over
// the buckets.
std::vector<double> RoundTripBuckets(int baud);

// The poll's figures in the Prometheus text exposition format. The poll
// records each reading on its thread; the server renders the text on its
// own, taking only a copy under the lock, so a scrape never holds up a tick.
class PollMetrics {
public:
    PollMetrics(std::uint8_t station, std::vector<double> buckets, QString version);

    void record(const Reading& reading, const PollFacts& facts);
    // The facts alone, before the first reading.
    void note(const PollFacts& facts);
    QByteArray exposition() const;

private:
    struct Figures {
        std::array<std::uint64_t, 3> readings{}; // by Reading::Status
        Reading::Status lastStatus = Reading::Status::Missed;
        std::optional<std::uint16_t> lastGoodLux;
        qint64 lastGoodMs = 0; // since the epoch
        std::vector<std::uint64_t> inBucket; // not cumulative; the last one is +Inf
        double roundTripSum = 0;
        std::uint64_t roundTrips = 0;
        PollFacts facts;
    };

    const QByteArray station_;
    const std::vector<double> buckets_;
    const QByteArray version_;
    mutable std::mutex mutex_;
    Figures figures_;
};
