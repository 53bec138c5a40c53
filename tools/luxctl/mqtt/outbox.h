#pragma once

#include "luxctl/reading.h"

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>

// The readings not yet delivered to the broker, oldest first, kept in a file
// so that a poller restarted during an outage still sends them. Each change
// appends one line to the file ("+ID JSON" added, "-ID" delivered, "xID"
// dropped); the file is rewritten whole when the queue empties or the lines
// of finished readings outnumber the waiting ones, so it stays small.
//
// Bounded: at the limit the oldest reading not yet handed to the broker is
// dropped and counted; the count survives restarts.
class Outbox {
public:
    struct Entry {
        std::uint64_t id;
        Reading reading;
        QByteArray json; // the reading as published, made once
    };

    // Loads what an earlier run left in the file (a line cut by a crash is
    // skipped, and taken out of the file). nullptr with *error set when the
    // file cannot be written or another process has it open.
    static std::unique_ptr<Outbox> Open(const QString& path, std::size_t limit, QString* error);

    void add(const Reading& reading);

    // The oldest reading not handed to the broker connection yet, and the
    // mark that it now is. A handed-out reading stays until delivered (the
    // connection itself sends it again after a reconnect).
    const Entry* nextWaiting() const;
    void markHandedOut();
    void delivered(std::uint64_t id);

    std::size_t size() const { return entries_.size(); }
    std::uint64_t dropped() const { return dropped_; }

private:
    struct Slot {
        Entry entry;
        bool delivered = false;
    };

    Outbox(const QString& path, std::size_t limit);
    void load();
    // Drops the oldest waiting readings until at most `size` are left.
    void dropBeyond(std::size_t size);
    void append(const QByteArray& line);
    void compactIfWorthIt();
    std::deque<Slot>::iterator find(std::uint64_t id);

    QFile file_;
    QLockFile lock_; // FILE.lock, held while open
    std::size_t limit_;
    std::deque<Slot> entries_;  // ids rising; the first handedOut_ are on the wire
    std::size_t handedOut_ = 0;
    std::uint64_t nextId_ = 1;
    std::uint64_t dropped_ = 0;
    std::size_t finishedLines_ = 0; // "-" and "x" lines since the last rewrite
    qint64 wholeLinesEnd_ = -1;     // where a line cut by a crash began, if the file ends inside one
};
