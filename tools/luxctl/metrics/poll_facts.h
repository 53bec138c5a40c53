#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

// What the poll knows beside each reading, as /metrics shows it. The poll
// gathers it on its own thread at every reading.
struct PollFacts {
    struct Broker {
        bool connected = false;
        std::size_t queued = 0;
    };

    // From the request leaving to its whole reply; none when no reply came
    // in time or no request left (the line down).
    std::optional<std::chrono::nanoseconds> roundTrip;
    bool lineUp = true;
    std::optional<Broker> broker;           // with --mqtt
    std::optional<long long> unwrittenRows; // with a log file
};
