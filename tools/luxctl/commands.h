#pragma once

#include "luxctl/failure.h"

#include <QStringList>

struct Invocation;

// The commands, each run with its invocation; each returns its exit code or
// throws Failure.
int RunRead(const Invocation& invocation);
int RunRaw(const Invocation& invocation);
int RunPoll(const Invocation& invocation);
int RunParam(const Invocation& invocation);
int RunAddr(const Invocation& invocation);
int RunScan(const Invocation& invocation);
int RunBridge(const Invocation& invocation);

// luxctl-chart beside luxctl: its path, or Failure (kBadUsage) when it is
// not there.
QString ChartProgram();
// luxctl-chart run with `arguments`: its exit code.
int RunChartProgram(const QStringList& arguments);

// The whole program: the command line without the program name.
int RunLuxctl(const QStringList& arguments);
