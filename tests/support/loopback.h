#pragma once

#include <QtGlobal>

// Ports on 127.0.0.1 for the servers a test starts.

// A port nothing listens on just now.
quint16 FreeLoopbackPort();

// Whether something accepts connections on the port.
bool AcceptsOnLoopback(quint16 port);
