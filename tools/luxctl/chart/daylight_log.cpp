// daylight-log: writes to stdout the CSV log that `luxctl poll` would write
// while polling luxsim, taken straight from the simulator's daylight model
// (a day every ten minutes). It makes sample logs for luxctl-chart without a
// line, a simulator or a wait.
#include "luxctl/reading.h"
#include "luxsim/daylight.h"
#include "luxsim/options.h"
#include "luxsim/sensor.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Writes a poll log of luxsim's daylight to stdout.");
    parser.addHelpOption();
    const QCommandLineOption period("period", "Milliseconds between readings (default 200).", "MS", "200");
    const QCommandLineOption duration("duration", "Seconds of log (default 600: one simulated day).", "S", "600");
    const QCommandLineOption start("start", "The first reading's ISO 8601 time (default now).", "TIME");
    const QCommandLineOption outage("outage", "Readings missed from second S on for LEN seconds.", "S,LEN");
    parser.addOptions({period, duration, start, outage});
    parser.process(app);

    const int periodMs = parser.value(period).toInt();
    const qint64 count = qint64(parser.value(duration).toDouble() * 1000) / std::max(1, periodMs);
    QDateTime time = parser.isSet(start) ? QDateTime::fromString(parser.value(start), Qt::ISODateWithMs)
                                         : QDateTime::currentDateTime();
    const QStringList outageParts = parser.value(outage).split(u',');
    const qint64 outageFromMs = qint64(outageParts.value(0).toDouble() * 1000); // none: 0 for 0 s
    const qint64 outageToMs = outageFromMs + qint64(outageParts.value(1).toDouble() * 1000);
    if (periodMs <= 0 || !time.isValid()) {
        std::fputs("Give --period above 0 and --start as an ISO 8601 time.\n", stderr);
        return 2;
    }

    const luxsim::Sensor sensor(1, luxsim::Daylight(luxsim::Options{}.seed)); // the day luxsim plays by default
    std::printf("%s\n", kCsvHeader);
    for (qint64 index = 0; index < count; ++index, time = time.addMSecs(periodMs)) {
        const qint64 sinceStartMs = index * periodMs;
        Reading reading{ReadingTime::from(time), 1, Reading::Status::Missed, std::nullopt};
        if (sinceStartMs < outageFromMs || sinceStartMs >= outageToMs) {
            reading.status = Reading::Status::Good;
            reading.lux = sensor.Illuminance(std::chrono::milliseconds(sinceStartMs));
        }
        std::printf("%s\n", qPrintable(CsvRow(reading)));
    }
    return 0;
}
