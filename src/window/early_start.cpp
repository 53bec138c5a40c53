#include "window/early_start.h"

#include <QDBusConnection>

#include <fontconfig/fontconfig.h>

EarlyStart::EarlyStart() : fontconfig_([] { FcInit(); }) {}

void EarlyStart::ApplicationMade()
{
    fontconfig_.join();
    // The first call connects; the bridge's call then waits for this one.
    sessionBus_ = std::jthread([] { QDBusConnection::sessionBus(); });
}
