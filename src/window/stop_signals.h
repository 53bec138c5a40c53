#pragma once

#include <QObject>

// SIGTERM, SIGINT and SIGHUP end the event loop in order, as closing the
// window does, instead of killing the program: the port is closed and its
// lock file removed. Call before the application object, so that every
// thread started later keeps the signals blocked.
void BlockStopSignals();

// From here on the blocked stop signals quit the application; where they
// cannot be read, they are unblocked again and kill it as before.
void QuitOnStopSignals(QObject* application);
