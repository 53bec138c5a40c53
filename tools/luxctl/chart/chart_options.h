#pragma once

#include "luxctl/chart/chart.h"

#include <QStringList>

// The name the user called the program by: "luxctl chart" when luxctl runs
// it (and says so in kCalledAsVariable), else "luxctl-chart".
inline constexpr char kCalledAsVariable[] = "LUXCTL_CHART_CALLED_AS";
QString ChartProgramName();

// The command line of luxctl-chart. Either a request, or a sentence telling
// what is wrong with the line, or the help or version already printed.
struct ChartCommandLine {
    enum class Outcome { Run, Printed, Error };
    Outcome outcome = Outcome::Error;
    ChartRequest request;
    QString error;
};
ChartCommandLine ParseChartCommandLine(const QStringList& arguments);
