// chart: luxctl-chart, a program of its own beside luxctl, run git-style.
#include "luxctl/commands.h"

#include "luxctl/chart/chart_options.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

// Looks in luxctl's own folder, not along PATH, and throws rather than return a path that cannot
// be run.
QString ChartProgram()
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("luxctl-chart"));
    if (!QFileInfo(program).isExecutable())
        throw Failure{kBadUsage, QStringLiteral("charts need luxctl-chart beside luxctl, and %1 is missing; install it "
                                                "there.")
                                     .arg(program)};
    return program;
}

int RunChartProgram(const QStringList& arguments)
{
    const QString program = ChartProgram();
    QProcess chart;
    // Starts from a full copy, since the environment set on a QProcess replaces the inherited one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kCalledAsVariable), QStringLiteral("luxctl chart"));
    chart.setProcessEnvironment(environment);
    // The child writes straight to luxctl's own output, so nothing has to be read from it here.
    chart.setProcessChannelMode(QProcess::ForwardedChannels);
    chart.setInputChannelMode(QProcess::ForwardedInputChannel);
    chart.start(program, arguments);
    // Waits without a time limit. The wait also fails when the program could not start, and a
    // crash shows in exitStatus(), so an exit code is returned only from a normal end.
    if (!chart.waitForFinished(-1) || chart.exitStatus() != QProcess::NormalExit)
        throw Failure{kBadUsage, QStringLiteral("%1 did not finish: %2.").arg(program, chart.errorString())};
    return chart.exitCode();
}
