#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <vector>

// The line to the sensors, whatever carries it: a serial port, or a network
// kind that carries the same frames over TCP. Requests and replies are RTU
// frames with their CRC on every kind, so the commands and the reply checks
// above never ask which kind they hold; framing is the kind's own affair.
// Every kind throws Failure (kPortFailure) when it cannot be opened or goes
// away, with one sentence that names it.
class Line {
public:
    using Clock = std::chrono::steady_clock;

    struct Reply {
        std::vector<std::uint8_t> bytes;
        bool whole = false;       // false: not whole by the deadline
        bool interrupted = false; // a stop signal came while waiting
    };

    virtual ~Line() = default;

    // The rate the frame timing is figured from; where the kind sets the
    // far port (a serial port, RFC 2217), also the port's rate.
    virtual int baud() const = 0;
    virtual void setBaud(int baud) = 0;
    // Whether setBaud sets the far port's rate too (not where a device
    // server or gateway keeps a rate of its own).
    virtual bool setsPortRate() const { return false; }

    // Drops what waits on the line, sends the request and waits until its
    // reply is whole (see modbus::MayBeWholeReply) or the deadline passes.
    virtual Reply exchange(std::span<const std::uint8_t> request, Clock::time_point deadline) = 0;

    // Bytes that came after the last reply was taken whole, found without
    // waiting and dropped: what a kind that takes a reply at its length
    // learns of the bytes behind it before the next request flushes them.
    // The network kinds frame a stream and drop such bytes as they come.
    virtual std::vector<std::uint8_t> takeLateBytes() { return {}; }
};

// How to reach the line.
struct LineOptions {
    QString port; // a --port value: a number, a device path or a URL (see line_address.h)
    int baud = 9600;
    bool verbose = false;                   // every frame as hex on stderr
    std::chrono::milliseconds timeout{500}; // a network kind's connection attempt
};

// The line `options` name, open. Throws Failure (kPortFailure, or kBadUsage
// for a URL that is not one).
std::unique_ptr<Line> OpenLine(const LineOptions& options);

// A span as the C library's timespec; a negative one as zero.
timespec Timespec(std::chrono::nanoseconds span);

// Bytes as luxctl prints them: "01 03 00 00 00 01 84 0A".
QString HexText(std::span<const std::uint8_t> bytes);

// The frame on stderr for --verbose: "> 01 03 ..." going, "< ..." coming.
void ShowFrame(char direction, std::span<const std::uint8_t> bytes, bool whole = true);

// Bytes that came beside a reply and belong to none, on stderr for --verbose:
// "< 00 11 (left over, dropped)"; `what` "after the reply" for those found
// behind a reply taken whole.
void ShowDropped(std::span<const std::uint8_t> bytes, const char* what = "left over");
