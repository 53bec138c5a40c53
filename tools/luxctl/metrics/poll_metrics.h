#pragma once

#include "luxctl/metrics/poll_facts.h"
#include "luxctl/reading.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The upper bounds, in seconds, of the round-trip histogram's buckets for a
// line at `baud`: multiples of the time the request and its reply take on
// the wire, so that a line at 4800 baud and one at 19200 both spread over
// the buckets.
std::vector<double> RoundTripBuckets(int baud);

// The poll's figures in the Prometheus text exposition format. The poll
// records each reading on its thread and publishes a copy of the figures;
// the server renders the text on its own thread from the copy last
// published. The two share only the swap of a pointer, so a scrape never
// holds up a tick, not even when the server's thread, which runs at idle
// priority, is kept from the processor while it takes the copy.
class PollMetrics {
public:
    PollMetrics(std::uint8_t station, std::vector<double> buckets, QString version);

    // On the poll's thread.
    void record(const Reading& reading, const PollFacts& facts);
    // The facts alone, before the first reading.
    void note(const PollFacts& facts);

    // On any thread.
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
    Figures figures_; // the poll thread's own
    void publish();

    mutable std::mutex mutex_;
    std::shared_ptr<const Figures> published_;
};
