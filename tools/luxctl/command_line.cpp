/*
 * Holds luxctl's command line from the table of commands and options to the exit code. RunLuxctl
 * hands the words to Dispatch, which answers the program's own --help and --version, passes chart
 * on, or finds the command in kCommands. RunCommand builds a parser from the common and the
 * command's own options, and Invoke turns the parsed words and comm.set into the Invocation that
 * the command runs with. The same option tables feed the parser and the help, so the two cannot
 * list different options. Anything refused on the way is thrown as a Failure and becomes one line
 * on stderr in RunLuxctl.
 */
#include "luxctl/commands.h"
#include "luxctl/invocation.h"
#include "luxctl/line/line.h"
#include "luxctl/line/line_address.h"

#include "luxctl/mqtt/poll_config.h"
#include "luxctl/parser_complaint.h"
#include "serial/comm_set_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// One option as both AddOptions and OptionsHelp read it, so an entry added to a table is parsed
// and documented at once.
struct OptionSpec {
    // Without the leading dashes: OptionsHelp writes them, and the parser wants the bare name.
    const char* name;
    // Has to be "" and not null for a flag, since its first character is read to tell the two
    // kinds apart. For an option with a value it is the placeholder shown in the help.
    const char* value; // empty for a flag
    // One running text without line breaks of its own; OptionsHelp splits it at spaces and wraps
    // it. A QString rather than a literal because the port's help is put together at run time.
    QString help;
};

using Options = std::vector<OptionSpec>;

// Accepted after every command in kCommands and added to the parser before the command's own
// options. Built at program start, before main, so PortNumberLookup() runs then too.
const Options kCommonOptions = {
    {"port", "P", "the port: " + PortNumberLookup() + "; a device path; or a line over the network: "
                  "tcp://HOST:PORT (RTU frames as they are, through a device server's raw port), rfc2217://HOST:PORT "
                  "(the same, luxctl setting the device server's port to --baud and 8N1 by RFC 2217), "
                  "modbus-tcp://HOST[:PORT] (a Modbus TCP gateway, port 502 by default; some forward only standard "
                  "functions, not the address read). Default: the port in comm.set beside luxctl"},
    {"baud", "B", "the baud rate (8 data bits, no parity, 1 stop bit); over tcp:// and modbus-tcp:// the far "
                  "end keeps its own rate and this only sets the timing figures. Default: the rate in comm.set "
                  "beside luxctl, else 9600"},
    {"station", "S", "the sensor's bus address, 1 to 247 (default 1)"},
    {"timeout", "MS", "how long to wait for a whole reply, and for a network line's connection, 1 to 60000 "
                      "ms (default 500)"},
    {"format", "F", "text, csv or json (default text)"},
    {"verbose", "", "every frame out (>) and in (<) as hex on stderr; over the network also the bytes left "
                    "over beside a reply, which are dropped"},
    {"help", "", "show this help and exit"},
};

// A row of kCommands: what Dispatch matches, what the help prints and what RunCommand calls.
// Filled by position, so the order of the fields matters to every row.
struct Command {
    // Compared whole and case-sensitively with the first word of the command line.
    const char* name;
    // Printed right after the command's name, so it leaves the name out; further lines carry their
    // own indent.
    const char* usage;
    const char* summary;
    const char* example; // lines of a shell session, each run as it stands
    // Lines at the left margin are joined into paragraphs and wrapped again by DescriptionHelp, so
    // their breaks here do not show. A line that starts with a space is printed as it stands,
    // which is how param's table of rows keeps its shape.
    const char* description;
    // The command's own options. A name that kCommonOptions already has must not come again here,
    // as QCommandLineParser refuses a second option of the same name.
    Options options;
    // Gets an Invocation that is valid only for the length of the call, because the parser it
    // points to lives in RunCommand.
    int (*run)(const Invocation&);
};

// The order here is the order in the program's help. Naming an option "config" has an effect
// beyond the help: RunCommand then runs the arguments through ArgumentsWithConfig before it parses
// them, which in this table happens for poll.
const std::vector<Command> kCommands = {
    {"read", "[--start N] [--count N] [--function 3|4]", "one measurement query",
     "luxctl read --port 3 --count 6\n"
     "luxctl read --port /dev/ttyUSB0 --baud 19200 --station 7 --format json",
     "Sends one measurement query and prints the illuminance in lux (register 0) and any\n"
     "further registers asked for.",
     {{"start", "N", "the first register, 0 to 65535 (default 0)"},
      {"count", "N", "how many registers, 1 to 125 (default 1)"},
      {"function", "F", "3 (holding registers) or 4 (input registers) (default 3)"}},
     RunRead},
    {"poll",
     "[--period MS] [--count N] [--duration S] [--output FILE]\n"
     "       [--chart FILE] [--config FILE] [--metrics HOST:PORT]\n"
     "       [--mqtt URL [--topic PREFIX] [--qos 0|1] [--client-id ID]\n"
     "       [--ca-file FILE] [--drain S] [--ha-discovery | --ha-remove]\n"
     "       [--ha-prefix PREFIX]]",
     "log readings at a fixed period",
     "luxctl poll --port 3 --period 500 --duration 3600 --output lux-%Y-%m-%d.csv\n"
     "luxctl poll --port 3 --count 20 --chart run.png",
     "Sends the measurement query every MS milliseconds. Ticks are kept from the start time,\n"
     "so the period holds and nothing drifts; a reply not whole by the next tick counts as\n"
     "missed and is never retried. One line per reading with its local time to the\n"
     "millisecond: in CSV a header, then time,lux,status row by row, each flushed at once.\n"
     "On a terminal a live status line goes to stderr. SIGINT or SIGTERM ends the run with\n"
     "a summary line. Exits 0 when at least one reading was good.\n"
     "\n"
     "On a serial line a reply is taken as soon as it is whole by its length and CRC; bytes\n"
     "found behind it before the next request make that reading bad in the status line and\n"
     "the summary (its row, written by then, stays) and are shown with --verbose.\n"
     "\n"
     "When the line goes away during the run (an adapter pulled, a connection lost) the\n"
     "poll keeps its ticks, each a missed reading, and opens the line again by the same\n"
     "name once a second; polling resumes on the next tick after it opens. Under systemd\n"
     "(Type=notify) it reports ready, its status and a watchdog heartbeat.\n"
     "\n"
     "A log that exists is appended to, never replaced: CSV's header goes only into a new\n"
     "or empty file, and a file whose first line is not the header (in JSON or text: not\n"
     "a reading) is refused with exit status 2. A last line that a crash cut short is\n"
     "taken out before the next row, so that the log holds whole lines only. A log that\n"
     "cannot be written (a full disk, a removed folder) does not stop the poll: stderr,\n"
     "the status line and the summary say why and count the rows lost, and writing\n"
     "resumes by itself once it can.\n"
     "SIGHUP closes the log and opens it again by its name, as logrotate wants.\n"
     "\n"
     "With --mqtt the readings also go to a broker; those it has not acknowledged wait in\n"
     "a queue file ($STATE_DIRECTORY, else beside --output, else ~/.local/state/luxctl)\n"
     "and are sent in order once it is back. A broker that is down, refuses connections\n"
     "or whose name does not resolve yet is tried again every second while polling goes\n"
     "on. At the end of a run what is still queued is sent for up to --drain seconds; the\n"
     "summary says what is left and where. A bad broker URL, a refused login or a broker\n"
     "that cannot prove who it is over TLS ends the run with exit status 2, the rows\n"
     "written so far kept.\n"
     "\n"
     "With --metrics the figures of the poll are served for Prometheus at\n"
     "http://HOST:PORT/metrics, from a thread of their own so that a scrape never delays a\n"
     "tick: the last good lux of the station (with the time it was read once a later\n"
     "reading was not good, so that it shows as stale), the readings by status, the time\n"
     "of the last good one, each query's round trip as a histogram whose buckets suit\n"
     "--baud, whether the line is up, with --mqtt the broker's state and the readings\n"
     "queued for it, the rows the log could not take, and luxctl's version. Anything but\n"
     "GET /metrics gets 404 or 405; at most 16 clients at once, each request within 8 KiB\n"
     "and 5 s (also the most a connection may idle), else the connection is closed.\n"
     "\n"
     "With --ha-discovery Home Assistant finds the station by itself: a retained message\n"
     "on PREFIX/sensor/<node>/<station>_illuminance/config (<node>: the topic prefix with\n"
     "every character but letters, digits, _ and - made _) announces an illuminance sensor\n"
     "in lx whose state is the retained lux topic and whose availability is the status\n"
     "topic, one device for every station of the line. --ha-remove takes it back (an\n"
     "empty retained message) and ends without polling.",
     {{"period", "MS", "the period, 50 to 60000 ms (default 1000)"},
      {"count", "N", "stop after N readings"},
      {"duration", "S", "stop after S seconds"},
      {"output", "FILE", "append the readings to FILE instead of writing them to stdout; a FILE named "
                         "*.csv or *.json is written as such unless --format says otherwise. strftime fields "
                         "in FILE, as in lux-%Y-%m-%d.csv, start a new file whenever the local time gives "
                         "another name"},
      {"chart", "FILE", "once the run ends, draw the readings into FILE (.png or .svg) with luxctl-chart; "
                        "the CSV is --output's when it is one CSV file (with the rows of earlier runs), "
                        "else a temporary file of this run's, and the chart is titled after --output's "
                        "name, or the port without one (COMn for a number)"},
      {"config", "FILE", "take settings from FILE, one 'name = value' a line (port, baud, station, period, "
                         "timeout, log, format, broker, ca-file, topic, qos, client-id, drain, metrics, "
                         "ha-discovery (yes or no), ha-prefix); options given here win"},
      {"mqtt", "URL", "also publish every reading to the MQTT broker at URL (mqtt://host:port, or "
                      "mqtts://host:port over TLS); the login comes from LUXCTL_MQTT_USER and "
                      "LUXCTL_MQTT_PASSWORD or LUXCTL_MQTT_PASSWORD_FILE"},
      {"topic", "PREFIX", "the topics' prefix: PREFIX/<station>/reading (JSON), PREFIX/<station>/lux, "
                          "PREFIX/status, PREFIX/dropped (default luxtool)"},
      {"qos", "0|1", "1: each reading kept, also across restarts, until the broker acknowledged it "
                     "(default); 0: at most once"},
      {"client-id", "ID", "the client id at the broker (default: one made up)"},
      {"ca-file", "FILE", "with mqtts://, trust the broker's certificate when FILE's CA signed it "
                          "(default: the system's CAs)"},
      {"drain", "S", "once the run ends, send what is still queued for up to S seconds, 0 to 86400 "
                     "(default 10; 0: leave it for the next run)"},
      {"metrics", "HOST:PORT", "serve the poll's figures for Prometheus at http://HOST:PORT/metrics; HOST is "
                               "an IP address or localhost, and a PORT alone serves on 127.0.0.1, seen from "
                               "this machine only"},
      {"ha-discovery", "", "with --mqtt, announce the station to Home Assistant's MQTT discovery at every "
                           "connection"},
      {"ha-remove", "", "with --mqtt, remove that announcement from the broker and exit without polling "
                        "(also when --ha-discovery is given, as a settings file may)"},
      {"ha-prefix", "PREFIX", "Home Assistant's discovery prefix (default homeassistant)"}},
     RunPoll},
    {"param", "get ROW|all | set ROW VALUE [--force]", "read or write a calibration parameter",
     "luxctl param get all --port 3\n"
     "luxctl param set --port 3 2 600\n"
     "luxctl param set --port 3 --force 2 -- -5",
     "Reads or writes the calibration parameters, rows 1 to 5 as in the window's panel:\n"
     "  1  range scaling factor (shown as 1.0000)\n"
     "  2  offset\n"
     "  3  4 mA value\n"
     "  4  20 mA value\n"
     "  5  illuminance range\n"
     "\n"
     "A value outside the range the window hints at for its row is refused unless --force.\n"
     "After a write the value is read back; the command says whether it stuck. A row of\n"
     "whole numbers takes a fraction rounded, and says so. A negative value lies outside\n"
     "every row's range: it needs --force, follows the options and --, and is stored as\n"
     "its 16-bit two's complement (-5 as 65531).",
     {{"force", "", "write a value outside the row's range"}},
     RunParam},
    {"addr", "get | set NEW", "read or change the sensor's bus address",
     "luxctl addr get --port 3\n"
     "luxctl addr set 9 --port 3 --station 1",
     "get sends the address read (FA 25 02 00 00 01 99 FE), which every sensor on the line\n"
     "answers: only one sensor may be on the line. set tells the sensor at --station to\n"
     "answer at NEW (1 to 35) from now on, then confirms by reading a register at NEW.",
     {},
     RunAddr},
    {"scan", "[--bauds LIST] [--stations RANGE] [--first]", "find sensors on the line",
     "luxctl scan --port 3\n"
     "luxctl scan --port 3 --bauds 9600 --stations 1-20",
     "Sends the address read at each baud rate and reports every sensor that answers, as\n"
     "station and baud. With --stations it probes each station with a one-register read\n"
     "instead, which finds several sensors on one line. On a terminal a progress bar goes\n"
     "to stderr. Over tcp:// and modbus-tcp:// the far end keeps its own rate, so scan\n"
     "asks at --baud only.",
     {{"bauds", "LIST", "the rates to try, comma-separated (default 9600,4800,14400,19200,2400,1200)"},
      {"stations", "RANGE", "probe these stations, such as 1-247 or 1-10,20"},
      {"first", "", "stop at the first sensor found"}},
     RunScan},
    {"raw", "HEX...", "send any request given as hex",
     "luxctl raw --port 3 01 03 00 00 00 02",
     "Sends a request given as hex: six bytes get their CRC appended, eight are sent as\n"
     "they are. Prints the reply as hex, and decoded where it can be. Bytes found behind a\n"
     "reply taken whole follow it (\"late\" in JSON) and make it a bad reply.",
     {},
     RunRaw},
    {"bridge", "COMn|PATH URL", "a COM port for a sensor on the network",
     "luxctl bridge COM5 tcp://192.168.1.50:4001",
     "Makes a pseudo-terminal, links it as COMn beside the programs (where the window\n"
     "looks for its ports first) or at PATH, and carries every byte between it and the\n"
     "device server at URL until SIGINT or SIGTERM, which remove the link again. URL is\n"
     "tcp://HOST:PORT (the bytes as they are) or rfc2217://HOST:PORT (Telnet, which also\n"
     "carries the baud rate the window sets, whenever it changes). The window then reaches\n"
     "the sensor as on a serial port. A name in use is refused (exit 3); only a stale link,\n"
     "to a pseudo-terminal that is gone, is replaced.\n"
     "\n"
     "The connection is tried at start and then once a second for as long as it is down,\n"
     "so that a device server switched on later is found; meanwhile the port's bytes are\n"
     "dropped. --timeout is how long each try may take. Exits 0 when stopped.",
     {},
     RunBridge},
};

// Kept out of kCommands because its arguments go to another program unparsed; Dispatch and
// ProgramHelp therefore each name it on their own.
constexpr char kChartCommand[] = "chart";
constexpr char kChartUsage[] = "LOG.csv -o FILE.png|svg [--title T] [--from TIME] [--to TIME] [--size WxH]";

// Closes both the program's and each command's help. Already broken into lines by hand, as it does
// not pass through Wrapped. The numbers have to agree with the codes that failures carry, since
// those become the exit status.
constexpr char kExitStatus[] = "Exit status:\n"
                               "  0  success\n"
                               "  1  a bad reply (also one cut short) or an exception reply\n"
                               "  2  bad usage or a refused value, or a --metrics address that cannot be\n"
                               "     served on; or a broker that trying again will not mend (a bad URL, a\n"
                               "     refused login, an untrusted certificate), or that --ha-remove cannot reach\n"
                               "  3  the port cannot be opened, or vanished (over the network: no connection,\n"
                               "     or it was lost)\n"
                               "  4  timeout: no reply in time\n";

// The longest line Wrapped makes out of several words: after 70 characters, the last a space, a
// word of 9 still fits (79) and one of 10 goes to the next line.
constexpr int kHelpWidth = 79;

// `words` put after `line`, wrapped at kHelpWidth, each further line starting
// with `indent`.
QString Wrapped(QString line, const QStringList& words, const QString& indent)
{
    // The caller's `line` is the start of the first output line and may already hold text, such as
    // an option's name padded to its column.
    QString text;
    // Finishes a line. Each word is added with a space behind it, so the spaces at the end are
    // taken off here.
    const auto end = [&text](QString done) {
        while (done.endsWith(u' '))
            done.chop(1);
        text += done + u'\n';
    };
    for (const QString& word : words) {
        // The second test keeps a word longer than the width from leaving a blank line before it:
        // on a line that holds only the indent, such a word is put down whole and runs over.
        if (line.size() + word.size() > kHelpWidth && !line.trimmed().isEmpty()) {
            end(line);
            line = indent;
        }
        line += word + u' ';
    }
    // The loop ends a line only when the next word does not fit, so the last one is still open
    // here.
    end(line);
    return text;
}

// A command's description: each paragraph (lines at the left margin)
// wrapped at kHelpWidth, indented lines kept as they are.
QString DescriptionHelp(const char* description)
{
    // Gathers lines into `paragraph` until a blank or indented line, or the end of the text,
    // closes it.
    QString text;
    QStringList paragraph;
    // Joins the gathered lines and splits them at spaces, so that wrapping starts afresh. The test
    // for an empty paragraph matters where a blank line is followed by an indented one: wrapping
    // nothing would still give a line break and so an extra blank line.
    const auto flush = [&] {
        if (!paragraph.isEmpty())
            text += Wrapped({}, paragraph.join(u' ').split(u' '), {});
        paragraph.clear();
    };
    for (const QString& line : QString::fromLatin1(description).split(u'\n')) {
        // A blank line takes the other path as well: it closes the paragraph before it and is then
        // copied, which keeps the gap between paragraphs.
        if (!line.isEmpty() && !line.startsWith(u' ')) {
            paragraph << line;
            continue;
        }
        flush();
        text += line + u'\n';
    }
    // A description that ends in plain text has no later line to close its last paragraph.
    flush();
    return text;
}

// Each option on its own lines: the name and value, then its help wrapped
// in a column of its own.
QString OptionsHelp(const Options& options)
{
    // Where the help text begins, counted from 0, on the first line and on the wrapped ones alike.
    constexpr int kHelpColumn = 20;
    QString text;
    for (const OptionSpec& option : options) {
        QString line = QStringLiteral("  --%1").arg(QLatin1String(option.name));
        if (*option.value)
            line += u' ' + QLatin1String(option.value);
        // Padding to 19 and adding a space puts the help at column 20: "  --port P" has 10
        // characters and gets 9 more before that space. A longer start is not cut: "  --metrics
        // HOST:PORT" has 21 characters, so its help begins after a single space, and its further
        // lines go back to column 20.
        text += Wrapped(line.leftJustified(kHelpColumn - 1) + u' ', option.help.split(u' '), QString(kHelpColumn, u' '));
    }
    return text;
}

// Built from the tables when asked for, so that a new command shows up without a change here.
// Chart and --version are not in the tables and are added by hand.
QString ProgramHelp()
{
    QString text = QStringLiteral("Usage: luxctl COMMAND [OPTION]... [ARG]...\n"
                                  "Read, log and configure Modbus-RTU illuminance sensors on a serial line\n"
                                  "or over the network.\n\n"
                                  "Commands:\n");
    // The width of -7 pads the name on the right: "read" gets three spaces more, so that the
    // summaries line up. A name of more than seven letters would push its summary out of the
    // column.
    for (const Command& command : kCommands)
        text += QStringLiteral("  %1 %2\n").arg(QLatin1String(command.name), -7).arg(QLatin1String(command.summary));
    text += QStringLiteral("  %1 draw a poll's CSV log as a chart (runs luxctl-chart)\n").arg(QLatin1String(kChartCommand), -7);
    text += QStringLiteral("\n'luxctl COMMAND --help' describes each command.\n\nCommon options:\n");
    // --version is shown here but is in no parser's options: Dispatch takes it only as the first
    // word, so after a command it is an unknown option.
    text += OptionsHelp(kCommonOptions) + OptionsHelp({{"version", "", "show the version and exit"}}) + u'\n';
    return text + QLatin1String(kExitStatus);
}

// The heading "Options:" is left out for a command without options of its own, such as addr, while
// the common ones are printed for each command.
QString CommandHelp(const Command& command)
{
    QString text = QStringLiteral("Usage: luxctl %1 %2\n").arg(QLatin1String(command.name), QLatin1String(command.usage))
                   + DescriptionHelp(command.description);
    if (!command.options.empty())
        text += QStringLiteral("\nOptions:\n") + OptionsHelp(command.options);
    text += QStringLiteral("\nExamples:\n");
    for (const QString& example : QString::fromLatin1(command.example).split(u'\n'))
        text += QStringLiteral("  ") + example + u'\n';
    text += QStringLiteral("\nCommon options:\n") + OptionsHelp(kCommonOptions) + u'\n';
    return text + QLatin1String(kExitStatus);
}

// Registers options with the parser and leaves their descriptions empty, since the help comes from
// OptionsHelp and not from Qt.
void AddOptions(QCommandLineParser& parser, const Options& options)
{
    for (const OptionSpec& option : options) {
        const QString name = QLatin1String(option.name);
        // A value name is what makes Qt expect a value after the option; without one it is a flag
        // and takes none.
        parser.addOption(*option.value ? QCommandLineOption(name, QString(), QLatin1String(option.value))
                                       : QCommandLineOption(name));
    }
}

// The folder of the program itself, not the current one, so the result does not depend on where
// luxctl is started. Qt knows that folder only once a QCoreApplication exists.
QString CommSetPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("comm.set"));
}

// Gathers what the commands share. A missing port is not refused here but noted in noPort, which
// openLine throws, so a command can check its own arguments first. Bad numbers and an unknown
// format are thrown at once.
Invocation Invoke(const QCommandLineParser& parser)
{
    Invocation invocation;
    // Has to be set before the calls of number() below, which look the options up through it. The
    // Invocation only points to the parser and must not outlive it.
    invocation.parser = &parser;
    invocation.arguments = parser.positionalArguments();
    // The port and rate in comm.set beside luxctl, as the window keeps them.
    const QString commSet = CommSetPath();
    // Read even when --port is given, since the baud rate may still come from it.
    const std::optional<commset::CommSetValues> stored = ReadCommSetFile(commSet);
    // --port wins over comm.set. Without either, the sentence depends on whether the file is
    // there: one that cannot be read, or whose port is not above 0, needs mending, while a missing
    // one calls for --port.
    if (parser.isSet(QStringLiteral("port")))
        invocation.port = parser.value(QStringLiteral("port"));
    else if (stored && stored->CommNum > 0)
        invocation.port = QString::number(stored->CommNum);
    else if (QFileInfo::exists(commSet))
        invocation.noPort = QStringLiteral("no port given, and %1 holds no port luxctl can read: it should be a file of "
                                           "one line 'port,rate' such as 3,9600, as the window saves it; mend it or "
                                           "give --port.")
                                .arg(commSet);
    else
        invocation.noPort = QStringLiteral("no port given and no comm.set beside luxctl; give --port, such as --port 3 "
                                           "or --port /dev/ttyUSB0.");
    // Taken apart from the port: with 3,19200 in comm.set, --port 5 alone opens port 5 at 19200. A
    // stored rate of 0 or less counts as none and gives 9600.
    const int storedBaud = stored && stored->CommRate > 0 ? stored->CommRate : 9600;
    invocation.baud = invocation.number(QStringLiteral("baud"), storedBaud, 50, 4'000'000);
    // The upper limit of 247 fits the eight bits, so the cast loses nothing.
    invocation.station = std::uint8_t(invocation.number(QStringLiteral("station"), 1, 1, 247));
    invocation.timeout = std::chrono::milliseconds(invocation.number(QStringLiteral("timeout"), 500, 1, 60'000));
    const QString format = parser.value(QStringLiteral("format"));
    // The parser gives an empty string for an option that was not set, which stands for text here.
    const std::optional<Format> named = FormatNamed(format.isEmpty() ? QStringLiteral("text") : format);
    if (!named)
        throw Failure{kBadUsage, QStringLiteral("--format takes text, csv or json, not '%1'.").arg(format)};
    invocation.format = *named;
    invocation.verbose = parser.isSet(QStringLiteral("verbose"));
    return invocation;
}

// Looks through the command's own options, not the common ones. The names are compared with strcmp
// because == on them would compare addresses.
bool TakesOption(const Command& command, const char* name)
{
    return std::any_of(command.options.begin(), command.options.end(),
                       [name](const OptionSpec& option) { return std::strcmp(option.name, name) == 0; });
}

// Parses the words after the command's name and runs it. The parser is a local that lives until
// command.run has returned, which the pointer in the Invocation relies on.
int RunCommand(const Command& command, const QStringList& given)
{
    QStringList arguments = given;
    // The settings file has to be worked in before the parse, so that its settings go through the
    // same parser and range checks as options typed by hand.
    if (TakesOption(command, "config")) {
        QString error;
        const auto withSettings = ArgumentsWithConfig(given, &error);
        if (!withSettings)
            throw Failure{kBadUsage, error};
        arguments = *withSettings;
    }
    QCommandLineParser parser;
    // Makes -port mean --port; by default Qt would read it as the short options p, o, r and t. A
    // negative number such as -5 still looks like an option, so it has to come after --, which
    // ends the options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    AddOptions(parser, kCommonOptions);
    AddOptions(parser, command.options);
    // Qt skips the first word as the program's name, hence the "luxctl" put in front; without it
    // the first real argument would be lost. parse() reports an error by returning false, where
    // process() would end the program itself.
    if (!parser.parse(QStringList{QStringLiteral("luxctl")} + arguments))
        throw Failure{kBadUsage,
                      QStringLiteral("%1; see 'luxctl %2 --help'.").arg(ParserComplaint(parser), QLatin1String(command.name))};
    // Comes before Invoke, so that the help appears without a port and whatever the values of
    // --baud or --format are. An unknown option beside --help has already been refused by the
    // parse.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(CommandHelp(command)), stdout);
        return kSuccess;
    }
    return command.run(Invoke(parser));
}

// Decides by the first word alone, so the common options have to follow the command: 'luxctl
// --port 3 read' is refused, with --port taken for the command's name.
int Dispatch(const QStringList& arguments)
{
    // value(0) gives an empty string when there are no arguments, where [0] would read past the
    // end of the list.
    const QString first = arguments.value(0);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        std::fputs(qPrintable(ProgramHelp()), stdout);
        return kSuccess;
    }
    if (first == QLatin1String("--version")) {
        std::fputs("luxctl (luxtool) " LUXTOOL_VERSION "\n", stdout);
        return kSuccess;
    }
    // The rest goes on as typed, --help included, so chart's options are not checked here and its
    // exit code is passed through.
    if (first == QLatin1String(kChartCommand))
        return RunChartProgram(arguments.mid(1));
    for (const Command& command : kCommands)
        if (first == QLatin1String(command.name))
            return RunCommand(command, arguments.mid(1));
    // Reached with an empty first word because no command has an empty name; it gets a sentence of
    // its own instead of one quoting ''.
    if (first.isEmpty())
        throw Failure{kBadUsage, QStringLiteral("no command given; see 'luxctl --help'.")};
    throw Failure{kBadUsage, QStringLiteral("'%1' is not a luxctl command; see 'luxctl --help'.").arg(first)};
}

} // namespace

// Reads decimal digits only: "12x", "1.5", "0x10" and a number too large for an int all fail the
// conversion and get the same sentence as one out of range. Both limits are allowed values.
int NumberArgument(const QString& text, const QString& what, int low, int high)
{
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    if (!isNumber || value < low || value > high)
        throw Failure{kBadUsage, QStringLiteral("%1 takes a whole number from %2 to %3, not '%4'.")
                                     .arg(what)
                                     .arg(low)
                                     .arg(high)
                                     .arg(text)};
    return value;
}

// The limits apply to what was typed; the fallback is returned as it is, without a check. An
// option given with an empty value counts as set and is refused as not a number.
int Invocation::number(const QString& option, int fallback, int low, int high) const
{
    if (!parser->isSet(option))
        return fallback;
    return NumberArgument(parser->value(option), QStringLiteral("--") + option, low, high);
}

// Opens the line with the port, rate and timeout that Invoke settled on. The caller owns the line
// and keeps it for as long as it sends requests.
std::unique_ptr<Line> Invocation::openLine() const
{
    // An empty port is how Invoke marks that none was found; noPort then says why.
    if (port.isEmpty())
        throw Failure{kBadUsage, noPort};
    return OpenLine({port, baud, verbose, timeout});
}

// The one place where a Failure becomes output and an exit code, so the code below can throw from
// any depth. Exceptions of other types are not caught here.
int RunLuxctl(const QStringList& arguments)
{
    try {
        return Dispatch(arguments);
    } catch (const Failure& failure) {
        // The sentence is an argument and not the format, because it can quote what the user
        // typed, percent signs included.
        std::fprintf(stderr, "luxctl: %s\n", qPrintable(failure.sentence));
        return failure.code;
    }
}
