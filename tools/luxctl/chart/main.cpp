// luxctl-chart: a picture of a logged run. luxctl runs it as `luxctl chart`
// and after `luxctl poll --chart`; it is a program of its own so that luxctl
// needs no graphics libraries.
#include "luxctl/chart/chart.h"
#include "luxctl/chart/chart_options.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

constexpr int kDrawn = 0;
constexpr int kBadInput = 2;

// Errors as luxctl words them, under the name the user called: "luxctl: ..."
// for luxctl chart.
int Fail(const QString& sentence)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(ChartProgramName().section(u' ', 0, 0)), qPrintable(sentence));
    return kBadInput;
}

} // namespace

int main(int argc, char* argv[])
{
    // Text needs a GUI application; the offscreen platform draws without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform's notes at start-up (such as a missing XDG_RUNTIME_DIR) are
    // no errors of this program and would only clutter stderr.
    const QtMessageHandler standardHandler = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) {});
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(standardHandler);

    const ChartCommandLine line = ParseChartCommandLine(app.arguments());
    if (line.outcome == ChartCommandLine::Outcome::Printed)
        return kDrawn;
    if (line.outcome == ChartCommandLine::Outcome::Error)
        return Fail(line.error);
    const ChartOutcome outcome = MakeChart(line.request);
    return outcome.error.isEmpty() ? kDrawn : Fail(outcome.error);
}
