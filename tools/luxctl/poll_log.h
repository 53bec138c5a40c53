#pragma once

#include "luxctl/output.h"
#include "luxctl/reading_sinks.h"

#include <QString>

#include <functional>

// The file a poll logs its readings to, meant to run for months: a log that
// exists is appended to, never replaced; a path with strftime fields
// ("lux-%Y-%m-%d.csv") starts a new file whenever a reading's local time gives
// another name. Each row goes out whole or not at all, at once, and a last
// line that a crash cut short is taken out before the next row, so that the
// file holds whole lines only. A log that cannot be written does not stop the
// poll: its rows are counted, and writing is tried again at each reading, the
// file made again when it was removed.
class PollLog : public ReadingSink {
public:
    // Tells the journal, in one sentence, that the log starts failing or
    // writes again, or that a line a crash cut short was taken out of it.
    using Notice = std::function<void(const QString& sentence)>;

    // Opens the file the pattern names now. Failure (kBadUsage) when a file is
    // there whose first line is not the CSV header, or not a reading in the
    // other formats; the file is left as it is.
    PollLog(const QString& pattern, Format format, Notice notice);
    ~PollLog() override;
    PollLog(const PollLog&) = delete;
    PollLog& operator=(const PollLog&) = delete;

    void take(const Reading& reading) override;
    // Closes the file, for logrotate: the next reading opens it again by its
    // name, a new one when the old was moved away.
    void reopen();

    bool rotates() const;
    QString fileName() const { return name_; }
    bool failing() const { return !problem_.isEmpty(); }
    // "log failing: No space left on device", or empty.
    QString state() const;
    long long unwritten() const { return unwritten_; }
    // For the summary: "3 rows not written to the log" and the state, or
    // empty when every row was written.
    QString summary() const;

private:
    QString open(const QString& name, bool* notALog);
    void close();
    void record(const QString& problem);

    QString pattern_;
    Format format_;
    Notice notice_;
    QString name_;
    int fd_ = -1;
    QString problem_;
    long long unwritten_ = 0;
};
