/*
 * Counts readings and round trips and writes them out in the Prometheus text format. record and
 * note change figures_ without a lock, so they must not run at the same time as each other; each
 * then publishes an unchanging copy. exposition takes the latest copy under the mutex and formats
 * it after letting go, so a scrape shows the figures of one moment and holds up the recording side
 * for no more than a pointer's copy.
 */
#include "luxctl/metrics/poll_metrics.h"

#include <QtGlobal>

#include <cmath>

namespace {

// A request of 8 bytes and the reply of one register, 7 bytes, of 10 bits each.
constexpr double kExchangeBits = (8 + 7) * 10;
// The buckets as multiples of the exchange's time on the wire: a sensor that
// answers at once lands in the first ones, a busy adapter or a slow sensor
// further up.
constexpr std::array kWireTimes{1.25, 1.5, 2.0, 3.0, 5.0, 10.0, 20.0, 50.0, 100.0};

// The HELP and TYPE lines that open a metric's family.
void Family(QByteArray& text, const char* name, const char* type, const char* help)
{
    // Must come once per metric name, before its samples. The help text goes in unescaped, so it
    // may hold no line break or backslash.
    text += QByteArray("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n';
}

void Sample(QByteArray& text, const char* name, const QByteArray& labels, const QByteArray& value)
{
    text += name;
    if (!labels.isEmpty())
        text += '{' + labels + '}';
    text += ' ' + value + '\n';
}

QByteArray Number(double value)
{
    // Ten significant digits hide the noise of binary fractions: a bound of 0.0234 is written as
    // just that in its label.
    return QByteArray::number(value, 'g', 10);
}

QByteArray Count(std::uint64_t value)
{
    return QByteArray::number(static_cast<qulonglong>(value));
}

} // namespace

std::vector<double> RoundTripBuckets(int baud)
{
    // At 9600 baud, 150 bits take 15.625 ms, so the bounds start at 0.0195 and 0.0234 s and end at
    // 1.5625 s. The baud must be above 0.
    const double wire = kExchangeBits / baud;
    std::vector<double> buckets;
    for (const double times : kWireTimes)
        buckets.push_back(std::round(wire * times * 1e4) / 1e4); // to 0.1 ms, for labels that read well
    return buckets;
}

PollMetrics::PollMetrics(std::uint8_t station, std::vector<double> buckets, QString version)
    : station_("station=\"" + QByteArray::number(station) + '"'), buckets_(std::move(buckets)),
      version_(version.toUtf8())
{
    // One count more than there are bounds: the last is for round trips beyond them all, shown as
    // +Inf.
    figures_.inBucket.assign(buckets_.size() + 1, 0);
    // Gives exposition a copy to read even before the first reading.
    publish();
}

void PollMetrics::publish()
{
    // The copying is done before the lock is taken, which then covers only the swap. A scrape
    // still formatting the old copy keeps it alive through its own pointer.
    auto copy = std::make_shared<const Figures>(figures_);
    const std::lock_guard lock(mutex_);
    published_.swap(copy); // the old copy is freed once the lock is let go
}

void PollMetrics::record(const Reading& reading, const PollFacts& facts)
{
    // The status serves as the index, so the array needs a place for every status there is.
    ++figures_.readings[std::size_t(reading.status)];
    figures_.lastStatus = reading.status;
    // Value and time change together; a reading without lux leaves the last good pair as it was.
    if (reading.lux) {
        figures_.lastGoodLux = reading.lux;
        figures_.lastGoodMs = reading.time.msSinceEpoch;
    }
    // A reading without a round trip stays out of the histogram, so its count can be lower than
    // the number of readings.
    if (facts.roundTrip) {
        const double seconds = std::chrono::duration<double>(*facts.roundTrip).count();
        std::size_t bucket = 0;
        // Bounds are inclusive, as the label "le" demands. With bounds from 9600 baud, 0.020 s
        // passes 0.0195 and stops at 0.0234, index 1; a time above the last bound ends at the
        // extra place.
        while (bucket < buckets_.size() && seconds > buckets_[bucket])
            ++bucket;
        ++figures_.inBucket[bucket];
        figures_.roundTripSum += seconds;
        ++figures_.roundTrips;
    }
    figures_.facts = facts;
    publish();
}

// Refreshes the facts without counting a reading, for use when none has been taken yet.
void PollMetrics::note(const PollFacts& facts)
{
    figures_.facts = facts;
    publish();
}

QByteArray PollMetrics::exposition() const
{
    std::shared_ptr<const Figures> published;
    {
        const std::lock_guard lock(mutex_);
        published = published_;
    }
    const Figures& now = *published;
    QByteArray text;
    text.reserve(4096);
    // Before the first good reading both metrics are left out, since a 0 would pass for a measured
    // darkness.
    if (now.lastGoodLux) {
        // A station whose last reading was not good keeps its value only
        // with the time it was read, so Prometheus sees it grow stale.
        QByteArray value = QByteArray::number(*now.lastGoodLux);
        // A sample's own timestamp is in milliseconds in this format, while the metric below gives
        // the same time in seconds.
        if (now.lastStatus != Reading::Status::Good)
            value += ' ' + QByteArray::number(now.lastGoodMs);
        Family(text, "luxctl_illuminance_lux", "gauge", "The station's last good illuminance.");
        Sample(text, "luxctl_illuminance_lux", station_, value);
        Family(text, "luxctl_last_good_reading_timestamp_seconds", "gauge",
               "When the query of the station's last good reading left, in seconds since the epoch.");
        Sample(text, "luxctl_last_good_reading_timestamp_seconds", station_,
               QByteArray::number(now.lastGoodMs / 1000.0, 'f', 3));
    }

    Family(text, "luxctl_readings_total", "counter", "The readings taken, by status.");
    // All the statuses listed are written even at 0, so that each series exists before its first
    // event and a rate can see the step to 1.
    for (const Reading::Status status : {Reading::Status::Good, Reading::Status::Bad, Reading::Status::Missed})
        Sample(text, "luxctl_readings_total", station_ + ",status=\"" + StatusName(status).toUtf8() + '"',
               Count(now.readings[std::size_t(status)]));

    Family(text, "luxctl_request_round_trip_seconds", "histogram",
           "From a query leaving to its whole reply, for the queries answered in time.");
    // inBucket holds each round trip once, but the format wants running totals: counts of 2, 3 and
    // 0 are written as 2, 5 and 5. The +Inf line therefore equals roundTrips.
    std::uint64_t cumulative = 0;
    for (std::size_t bucket = 0; bucket <= buckets_.size(); ++bucket) {
        cumulative += now.inBucket[bucket];
        const QByteArray bound = bucket < buckets_.size() ? Number(buckets_[bucket]) : QByteArray("+Inf");
        Sample(text, "luxctl_request_round_trip_seconds_bucket", station_ + ",le=\"" + bound + '"', Count(cumulative));
    }
    Sample(text, "luxctl_request_round_trip_seconds_sum", station_, Number(now.roundTripSum));
    Sample(text, "luxctl_request_round_trip_seconds_count", station_, Count(now.roundTrips));

    Family(text, "luxctl_line_up", "gauge", "Whether the line is open (1) or down (0).");
    Sample(text, "luxctl_line_up", {}, now.facts.lineUp ? "1" : "0");
    // Without a broker the metrics are absent, as a 0 would read as a lost connection.
    if (now.facts.broker) {
        Family(text, "luxctl_broker_connected", "gauge", "Whether the MQTT broker is connected (1) or not (0).");
        Sample(text, "luxctl_broker_connected", {}, now.facts.broker->connected ? "1" : "0");
        Family(text, "luxctl_broker_queued_readings", "gauge", "The readings waiting for the broker to take them.");
        Sample(text, "luxctl_broker_queued_readings", {}, Count(now.facts.broker->queued));
    }
    if (now.facts.unwrittenRows) {
        Family(text, "luxctl_log_unwritten_rows_total", "counter", "The rows that could not be written to the log.");
        Sample(text, "luxctl_log_unwritten_rows_total", {}, QByteArray::number(*now.facts.unwrittenRows));
    }
    // The information is in the labels; the value is a constant that lets queries join them to
    // other metrics.
    Family(text, "luxctl_build_info", "gauge", "The version of luxctl and of the Qt it runs on; always 1.");
    Sample(text, "luxctl_build_info", "version=\"" + version_ + "\",qt_version=\"" + qVersion() + '"', "1");
    return text;
}
