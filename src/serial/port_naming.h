#pragma once

#include <QString>

// The system path or name that port n (COMn) stands for. On Windows it is
// COMn itself. On Linux and macOS it is the first of these that exists: the
// file or link COMn in programDirectory, the link COMn in deviceDirectory
// (which a udev rule can make for a USB adapter), else /dev/ttyS{n-1}.
QString PortLocation(int n, const QString& programDirectory,
                     const QString& deviceDirectory = QStringLiteral("/dev"));
