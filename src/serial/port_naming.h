#pragma once

#include <QString>

// The system path or name that port n (COMn) stands for. On Windows it is
// COMn itself; on Linux and macOS the file or link named COMn in
// programDirectory when there is one, else /dev/ttyS{n-1}.
QString PortLocation(int n, const QString& programDirectory);
