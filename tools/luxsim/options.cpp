/*
 * Turns the command line into an Options value or an error message, and holds the help text and
 * the default baud rate. ParseOptions looks each argument up in a table that pairs an option's
 * name with either a setter or a flag; the setters check ranges and report a bad value by
 * returning false, from which ParseOptions makes the message. Checks that involve more than one
 * option, and the default address, wait until all arguments are read.
 */
#include "luxsim/options.h"

#include "protocol/comm_settings.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>

namespace luxsim {

namespace {

constexpr int kStandardBaud = 9600;
constexpr int kModbusTcpPort = 502;

// Accepts a text only if the whole of it is a decimal number within the bounds, both included.
// from_chars skips no spaces and takes no plus sign, so " 5", "+5", "5x" and an empty text are all
// refused.
std::optional<std::int64_t> Number(std::string_view text, std::int64_t lowest, std::int64_t highest)
{
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size() || number < lowest || number > highest)
        return std::nullopt;
    return number;
}

// Sets a field from an option's value; false when the value is not acceptable.
using Setter = std::function<bool(Options&, std::string_view)>;

// Hands a number from `lowest` to `highest` to `take`.
Setter NumberTo(std::int64_t lowest, std::int64_t highest, std::function<void(Options&, std::int64_t)> take)
{
    // Captures by copy because the setter is kept in the table long after this call has returned;
    // references to the parameters would dangle.
    return [=](Options& options, std::string_view text) {
        const auto number = Number(text, lowest, highest);
        if (number)
            take(options, *number);
        return number.has_value();
    };
}

// The conversion to the field's type is not checked, so the bounds passed in must fit that type,
// as the 32-bit maximum does for the seed.
template <typename Field>
Setter NumberInto(Field Options::*field, std::int64_t lowest, std::int64_t highest)
{
    return NumberTo(lowest, highest, [=](Options& options, std::int64_t number) {
        options.*field = static_cast<Field>(number);
    });
}

Setter TextInto(std::string Options::*field)
{
    return [=](Options& options, std::string_view text) {
        // An empty text is stored before it is refused; that has no effect, since ParseOptions
        // then returns a message and drops the options.
        options.*field = text;
        return !text.empty();
    };
}

// An option takes a value through `set`, or is a flag that sets `flag`.
struct OptionSyntax {
    std::string_view name;
    Setter set;
    // Used when `set` is empty, so an entry without a setter must name a flag here; ParseOptions
    // applies this pointer without testing it for null.
    bool Options::*flag = nullptr;
};

// Built at the first call and kept for the rest of the run. ParseOptions holds an iterator into it
// while it calls the setter, so a reference is returned and not a copy.
const std::vector<OptionSyntax>& Syntax()
{
    static const std::vector<OptionSyntax> syntax{
        {"--address", NumberTo(1, 247, [](Options& options, std::int64_t address) {
             // Appends without looking for duplicates, so "--address 4 --address 4" gives two
             // sensors at one address, whose replies then collide.
             options.addresses.push_back(static_cast<int>(address));
         })},
        {"--seed", NumberInto(&Options::seed, 0, std::numeric_limits<std::uint32_t>::max())},
        {"--link", TextInto(&Options::link)},
        {"--baud", NumberInto(&Options::baud, 0, 4'000'000)},
        {"--latency", NumberInto(&Options::latencyMs, 0, 60'000)},
        {"--fault",
         [](Options& options, std::string_view text) {
             const auto fault = ParseFault(text);
             // Each --fault adds to the plan, while --fault-every overwrites a single value that
             // holds for the whole plan, so the last one given counts.
             if (fault)
                 options.faults.faults.push_back(*fault);
             return fault.has_value();
         }},
        {"--fault-every", NumberTo(1, std::numeric_limits<int>::max(), [](Options& options, std::int64_t every) {
             options.faults.every = static_cast<int>(every);
         })},
        {"--log-requests", TextInto(&Options::requestLog)},
        {"--listen",
         [](Options& options, std::string_view text) {
             // A refused URL leaves `listen` empty, which is also how failure is reported on the
             // next line.
             options.listen = ParseListenAddress(text);
             return options.listen.has_value();
         }},
        {"--listen-any", {}, &Options::listenAny},
        {"--verbose", {}, &Options::verbose},
        {"--help", {}, &Options::help},
    };
    return syntax;
}

} // namespace

// Splits a URL into wire format, host and port. The scheme is matched first, then the end of the
// host is found, with or without brackets, and what follows its colon must be a port from 0 to
// 65535. Only the form is checked here: the host is neither looked up nor tested for being a
// loopback address.
std::optional<ListenAddress> ParseListenAddress(std::string_view url)
{
    constexpr std::pair<std::string_view, ListenAddress::Wire> kSchemes[] = {
        {"tcp://", ListenAddress::Wire::Rtu},
        {"modbus-tcp://", ListenAddress::Wire::ModbusTcp},
    };
    const auto scheme = std::ranges::find_if(kSchemes, [&](const auto& s) { return url.starts_with(s.first); });
    if (scheme == std::end(kSchemes))
        return std::nullopt;
    ListenAddress address{scheme->second, {}, scheme->second == ListenAddress::Wire::ModbusTcp ? kModbusTcpPort : -1};
    std::string_view rest = url.substr(scheme->first.size());
    std::size_t hostEnd = rest.rfind(':');
    // Brackets let a host contain colons, as IPv6 addresses do. In "[HOST]:1502" the bracket
    // closes at index 5, the colon is at 6 and the port starts at 7; after the bracket only a
    // colon or the end is accepted.
    if (rest.starts_with('[')) {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos || (close + 1 < rest.size() && rest[close + 1] != ':'))
            return std::nullopt;
        address.host = rest.substr(1, close - 1);
        // Replaces the result of rfind, which for a bracketed host without a port would be a colon
        // inside the brackets.
        hostEnd = close + 1 < rest.size() ? close + 1 : std::string_view::npos;
    } else {
        address.host = rest.substr(0, hostEnd);
        // An IPv6 address without brackets is cut at its last colon and still has others in the
        // host, so it is refused here rather than having its last group taken for a port. A slash
        // is refused too, so no path can follow the host.
        if (address.host.find_first_of(":/[]") != std::string::npos)
            return std::nullopt;
    }
    if (hostEnd != std::string_view::npos) {
        // A colon with nothing after it fails here, even where the scheme has a default port.
        const auto port = Number(rest.substr(hostEnd + 1), 0, 65535);
        if (!port)
            return std::nullopt;
        address.port = static_cast<int>(*port);
    }
    if (address.host.empty() || address.port < 0)
        return std::nullopt;
    return address;
}

// Reads the arguments from left to right and stops at the first one it cannot accept, returning a
// message that main prints after the program's name. The span must not include the program's own
// name, since an argument that is neither an option nor an option's value counts as unknown.
std::variant<Options, std::string> ParseOptions(std::span<const std::string_view> arguments)
{
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Only the first equals sign separates, so "--link=/tmp/a=b" has the value "/tmp/a=b".
        // Without one, substr gets npos and the name is the whole argument.
        const std::size_t equals = argument.find('=');
        const std::string_view name = argument.substr(0, equals);
        const auto& syntax = Syntax();
        const auto option = std::ranges::find(syntax, name, &OptionSyntax::name);
        if (option == syntax.end())
            return "unknown option '" + std::string(name) + "'";

        if (!option->set) {
            // A flag refuses any equals sign, so "--verbose=" is an error just as "--verbose=1"
            // is.
            if (equals != std::string_view::npos)
                return std::string(name).append(" takes no value");
            options.*(option->flag) = true;
            continue;
        }
        // The next argument is taken as the value whatever it looks like, and stepping `i` keeps
        // the loop from reading it again: "--link --verbose" asks for a link named "--verbose".
        // With "--seed=" the value is empty and the next argument is left alone; the setter then
        // refuses it.
        std::string_view value;
        if (equals != std::string_view::npos)
            value = argument.substr(equals + 1);
        else if (i + 1 < arguments.size())
            value = arguments[++i];
        else
            return std::string(name).append(" needs a value");
        if (!option->set(options, value))
            return std::string(name).append(" does not take '").append(value).append("'");
    }
    // Tested after the loop so that the order of the two options does not matter.
    if (options.listen && !options.link.empty())
        return std::string("--link names a pseudo-terminal; it cannot go with --listen");
    // Filled in only now; a default set beforehand would leave "--address 5" with sensors at both
    // 1 and 5.
    if (options.addresses.empty())
        options.addresses.push_back(1);
    return options;
}

// Gives the rate to use when --baud is absent: the one stored in the settings file's contents, or
// 9600 when there is no file.
int DefaultBaud(std::optional<std::string_view> commSetContents)
{
    if (!commSetContents)
        return kStandardBaud;
    const int stored = commset::ReadCommSet(*commSetContents).CommRate;
    // A stored 0 becomes 9600 here, unlike "--baud 0", which main passes on as it is and which
    // LineTiming takes as no wire emulation.
    return stored > 0 ? stored : kStandardBaud;
}

// The view refers to a string literal, so it stays valid for the whole run. Ranges and defaults
// are written out in the text, such as 1 to 247 for an address or 502 for the port, so a change in
// Syntax(), in the constants above or in the fault table has to be repeated here by hand.
std::string_view HelpText()
{
    // A raw string prints its line breaks as typed, so the text starts right behind the
    // parenthesis; a break there would put an empty line on top.
    return R"(Usage: luxsim [OPTION]...
Simulated Modbus-RTU illuminance sensors on a pseudo-terminal. Prints the
path of the terminal's serial side on one line and answers requests there
until interrupted (SIGINT or SIGTERM). With --listen the sensors are on a TCP
port instead, and the line printed is the URL it listens on. An option's
value may follow it as the next argument or as --option=VALUE.

Options:
  --address N        bus address of the sensor, 1 to 247 (default 1); given
                     more than once, one sensor for each on the same line
  --seed N           seed of the simulated daylight and of random fault bytes
                     (default 1); the same seed replays the same readings
  --link DIR/COMn    make a symbolic link DIR/COMn to the serial side,
                     replacing an old link; removed again at exit
  --baud N           the sensors' rate: they hear only a port set to N baud
                     (a frame sent at another rate is noise to them and gets
                     no answer), and the time bytes take on the line is
                     emulated (10 bits a character, 3.5 characters of
                     silence end a frame); 0 answers a port at any rate as
                     soon as a frame is complete, after a silence of 1.75 ms.
                     Default: the baud in DIR/comm.set beside the --link (0
                     there meaning 9600), else 9600
  --latency MS       emulate a USB adapter's latency timer: reply bytes
                     reach the port only at ticks MS milliseconds apart
                     (default 0, off; 16 is common)
  --fault KIND[:N]   spoil replies; may be given more than once
      noreply          send nothing
      delay:MS         answer MS milliseconds late
      badcrc           alter the last CRC byte
      short:N          cut the reply to N bytes
      garbage          random bytes of the reply's length instead
      burst:N          N random bytes after the reply
      exception:CODE   an exception reply with CODE instead
      hangup:N         after answering the N-th request, close the terminal
                       (the port sees the adapter pulled), remove the link
                       and exit with status 0
  --fault-every K    spoil only every K-th request (default 1, every one);
                     hangup keeps its own count
  --log-requests FILE
                     append one line per accepted request to FILE: the
                     CLOCK_MONOTONIC time in nanoseconds at which its first
                     byte was read, then its bytes in hex
  --listen URL       serve the sensors on a TCP port, one client at a time (the
                     next is accepted once the last has gone), instead of a
                     pseudo-terminal:
      tcp://HOST:PORT  RTU frames as they are over the stream, as behind a
                       device server
      modbus-tcp://HOST[:PORT]
                       Modbus TCP (port 502 unless given): each request in
                       an MBAP frame, the unit id as the station; the reply
                       goes back under its request's transaction id, and
                       the faults other than exception spoil that frame
                       (badcrc its last byte, as it has no CRC)
                     HOST a loopback address unless --listen-any; PORT 0
                     lets the system pick a free one, printed in the URL.
                     TCP has no baud: the sensors hear a client at any
                     rate, and --baud only times the line behind them.
                     hangup:N closes the client's connection and goes on
                     listening
  --listen-any       let --listen take an address other than a loopback one,
                     serving every host that can reach it
  --verbose          report requests and replies on stderr, and frames
                     that went unheard because the port was at another rate
  --help             show this text

Registers:
Functions 3 and 4 read them, 1 to 125 at a time.
  0       illuminance in lux: a daylight curve (one day every 10 minutes)
          with drifting clouds and noise, times parameter 1 / 10000, at
          most parameter 5
  1 - 5   calibration parameters 1 to 5, default 10000 500 700 4000 65535
Function 6 writes parameter n at register 0x0A00 + n (n = 1 to 5) and
answers with the standard echo. Requests with a bad CRC or for another
address get no answer; address 0 is a broadcast, carried out silently by
every sensor. Exceptions: 1 unknown function, 2 register outside the map,
3 bad value, count or request length.

Several sensors (--address more than once) each keep their own parameters
and address, and see the same daylight. Sensors that answer one request
together (all of them to the address read, or two at one address) send at
the same moment, and the port reads the collision: where all replies carry
the same byte it arrives intact, where they differ the port reads a framing
error as 00, and past the end of a shorter reply the longer goes on alone.
So the address read answered by sensors at 2 and 6 arrives as
      FA 25 02 00 00 01 00 00
which fails its CRC, as it does for any two different addresses.

This simulator's model of the sensor's own replies:
  address change: function 6 at register 0x0B00 with a new address 1 to 35
    (else exception 3). The sensor takes the new address and answers from
    it with byte 3 holding the new address, e.g. for the new address 2:
      request  01 06 0B 00 00 02 0A 2F
      reply    02 06 0B 02 00 02 AB DC
  address read: function 0x25 at station 250, whatever the sensor's address.
    The reply is the request with the sensor's address in byte 3, e.g. at
    address 7:
      request  FA 25 02 00 00 01 99 FE
      reply    FA 25 02 07 00 01 28 3F

Examples:
  luxsim --link /opt/luxtool/COM1 --baud 9600
  luxsim --address 3 --address 5 --fault badcrc --fault-every 10
  luxsim --listen modbus-tcp://127.0.0.1:1502

Exit status:
  0  stopped by SIGINT or SIGTERM, or hung up by --fault hangup
  1  a system error (no pseudo-terminal, a link or port that cannot be made)
  2  a wrong command line
)";
}

} // namespace luxsim
