/*
 * Turns the arguments of luxctl-chart into a ChartRequest, an error sentence, or help or version
 * text that is printed at once. The checks run in a fixed order and the first that fails ends the
 * parse, so the user gets one sentence at a time. The program's name in the help and the hints
 * comes from an environment variable, which lets luxctl run this program under a name of its own.
 * The log is not opened here, nor is the output's ending looked at.
 */
#include "luxctl/chart/chart_options.h"

#include "luxctl/parser_complaint.h"

#include <QCommandLineParser>
#include <QRegularExpression>

#include <cstdio>
#include <utility>

namespace {

// Both limits are inclusive and hold for width and height alike: 200 and 10000 pass, 199 and 10001
// do not.
constexpr int kSmallest = 200;
constexpr int kLargest = 10000; // a PNG of 400 MB in memory

const char kDescription[] =
    "Draws the illuminance over time from a CSV log that luxctl poll wrote (also\n"
    "one cut off mid-row, or still growing): a line per run of good readings,\n"
    "shaded gaps where readings were bad or missed, and a caption with the\n"
    "minimum, maximum and mean lux and the count of good, bad and missed readings.\n"
    "\n"
    "TIME is ISO 8601, as in the log (2026-12-31T10:54:29.123+01:00); without an\n"
    "offset it is this machine's local time.";

// After Qt's lists of the options and arguments.
const char kEnd[] =
    "\n"
    "Examples:\n"
    "  %1 lux.csv -o lux.png\n"
    "  %1 lux.csv -o evening.svg --from 2026-12-31T17:00:00 --size 1600x800\n"
    "\n"
    "Exit status:\n"
    "  0  the picture was written\n"
    "  2  bad usage, a file that is not a log of luxctl poll, no good reading in\n"
    "     the span, or an output that cannot be written (nothing is written then)\n";

// Milliseconds since the epoch, or nothing when the text cannot be read as a time.
std::optional<qint64> TimeOf(const QString& text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toMSecsSinceEpoch();
}

// The outcome is left at its default, Error, so a caller sees the failure though nothing here sets
// it.
ChartCommandLine Failure(QString error)
{
    ChartCommandLine line;
    line.error = std::move(error);
    return line;
}

// Qt's help names the program by its path; the user called it by a name.
QString HelpText(const QCommandLineParser& parser)
{
    // Qt's first line is its own usage line, so it is cut off up to the newline, which stays to
    // end the line put in its place. One arg() on kEnd fills both of its %1 markers.
    const QString text = parser.helpText();
    return QStringLiteral("Usage: %1 LOG.csv -o FILE.png|svg [OPTION]...").arg(ChartProgramName())
           + text.mid(text.indexOf(u'\n')) + QString::fromLatin1(kEnd).arg(ChartProgramName());
}

} // namespace

QString ChartProgramName()
{
    // A variable that is set but empty counts as not set.
    const QString calledAs = qEnvironmentVariable(kCalledAsVariable);
    return calledAs.isEmpty() ? QStringLiteral("luxctl-chart") : calledAs;
}

ChartCommandLine ParseChartCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    const QCommandLineOption help({"h", "help"}, "show this help and exit");
    const QCommandLineOption version("version", "show the version and exit");
    const QCommandLineOption output({"o", "output"}, "the picture to write: a .png or .svg file", "FILE");
    const QCommandLineOption title("title", "the title above the chart (default: the log's file name)", "T");
    const QCommandLineOption from("from", "show the readings from TIME on", "TIME");
    const QCommandLineOption to("to", "show the readings up to TIME", "TIME");
    const QCommandLineOption size("size", "the picture's size in pixels (default 1200x600)", "WxH");
    parser.addOptions({help, version, output, title, from, to, size});
    parser.addPositionalArgument("LOG.csv", "the CSV log of luxctl poll");

    const QString seeHelp = QStringLiteral("see '%1 --help'").arg(ChartProgramName());
    // parse() only reports failure, where process() would print a message of its own and exit.
    if (!parser.parse(arguments))
        return Failure(QStringLiteral("%1; %2.").arg(ParserComplaint(parser), seeHelp));
    // Looked at before the required arguments, so that --help works alone. Given both options, the
    // help wins.
    if (parser.isSet(help) || parser.isSet(version)) {
        const QString text = parser.isSet(help) ? HelpText(parser)
                                                : QStringLiteral("luxctl-chart " LUXTOOL_VERSION "\n");
        std::fputs(qPrintable(text), stdout);
        return {ChartCommandLine::Outcome::Printed, {}, {}};
    }

    ChartCommandLine line;
    ChartRequest& request = line.request;
    if (parser.positionalArguments().size() != 1)
        return Failure(QStringLiteral("give one log to draw; %1.").arg(seeHelp));
    request.logPath = parser.positionalArguments().front();
    if (!parser.isSet(output))
        return Failure(QStringLiteral("give the picture to write with -o FILE.png or -o FILE.svg; %1.").arg(seeHelp));
    request.outputPath = parser.value(output);
    // Empty when --title is absent, which stands for the log's file name in the request.
    request.title = parser.value(title);

    // Each pair ties an option to the bound it fills. A bound whose option is absent stays empty,
    // which means an open end.
    for (const auto& [option, bound] : {std::pair{&from, &request.bounds.from}, std::pair{&to, &request.bounds.to}}) {
        if (!parser.isSet(*option))
            continue;
        *bound = TimeOf(parser.value(*option));
        if (!*bound)
            return Failure(QStringLiteral("--%1 %2 is not an ISO 8601 time; give one such as 2026-12-31T10:54:29+01:00.")
                               .arg(option->names().front(), parser.value(*option)));
    }
    // Equal times are refused too, as their span would have no width. With one end open there is
    // nothing to compare yet.
    if (request.bounds.from && request.bounds.to && *request.bounds.from >= *request.bounds.to)
        return Failure(QStringLiteral("--from must be earlier than --to; swap the two."));

    if (parser.isSet(size)) {
        // At most five digits a side keeps toInt() far from overflow. Text that does not match,
        // such as 1600 or 1600x, becomes an empty QSize with sides of -1, so the range check below
        // refuses it with the same sentence.
        const auto match = QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(parser.value(size));
        request.size = match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize();
        if (request.size.width() < kSmallest || request.size.height() < kSmallest ||
            request.size.width() > kLargest || request.size.height() > kLargest)
            return Failure(QStringLiteral("--size %1 is not WxH with each from %2 to %3 pixels; give one such as 1200x600.")
                               .arg(parser.value(size))
                               .arg(kSmallest)
                               .arg(kLargest));
    }
    // Set after the last check, so no early return can carry Run.
    line.outcome = ChartCommandLine::Outcome::Run;
    return line;
}
