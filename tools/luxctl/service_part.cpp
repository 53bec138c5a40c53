// The service part's entry, the one symbol luxctl looks up in it.
#include "luxctl/service_part.h"

#include <systemd/sd-daemon.h>

#include <type_traits>

namespace {

int Notify(const char* state) { return sd_notify(0, state); }
int WatchdogEnabled(std::uint64_t* usec) { return sd_watchdog_enabled(0, usec); }

constexpr ServiceManagerCalls kCalls{Notify, WatchdogEnabled};

} // namespace

extern "C" const ServiceManagerCalls* luxctl_service_manager() { return &kCalls; }

// The entry's type as luxctl calls it.
static_assert(std::is_same_v<decltype(&luxctl_service_manager), ServicePartEntry>);
