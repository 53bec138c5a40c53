#pragma once

#include <QtGlobal>

// Ports on 127.0.0.1 for the servers a test starts.

// A port nothing listens on just now.
quint16 FreeLoopbackPort();

// A connection to the port, or -1 when nothing accepts it.
int ConnectToLoopback(quint16 port);

// Whether something accepts connections on the port.
bool AcceptsOnLoopback(quint16 port);
