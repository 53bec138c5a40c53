#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace bench {

// The benchmark's windows draw offscreen unless QT_QPA_PLATFORM chooses
// another platform (xcb under Xvfb, say). Called before the application
// object is made.
inline void UseOffscreenUnlessChosen()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace bench
