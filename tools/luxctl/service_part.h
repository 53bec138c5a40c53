#pragma once

#include <cstdint>

// The service part of luxctl, a plug-in beside the program
// (parts/optional_part.h) that a poll loads only when a service manager
// listens (NOTIFY_SOCKET is set): it links Debian's libsystemd, whose
// notifications it passes on.
inline constexpr char kServicePart[] = "service";
inline constexpr char kServicePartEntry[] = "luxctl_service_manager";

struct ServiceManagerCalls {
    // sd_notify(0, state): "READY=1", "WATCHDOG=1", "STATUS=..."
    int (*notify)(const char* state);
    // sd_watchdog_enabled(0, usec): > 0 with the interval when a watchdog is set
    int (*watchdogEnabled)(std::uint64_t* usec);
};

// The part's entry.
using ServicePartEntry = const ServiceManagerCalls* (*)();
