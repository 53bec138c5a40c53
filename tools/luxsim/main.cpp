/*
 * Runs the simulator from the command line: it parses the options, settles the baud rate, opens a
 * TCP port or a pseudo-terminal as the line's end and lets a Simulator run on it. The URL or the
 * terminal's path is printed before the run starts, so that a caller can connect. Errors end up as
 * exit codes: 2 for a wrong command line or a refused address, 1 for other exceptions.
 */
#include "device_link.h"
#include "pseudo_terminal.h"
#include "request_log.h"
#include "simulator.h"
#include "stop_signals.h"
#include "tcp_end.h"
#include "terminal_end.h"

#include "luxsim/options.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The contents of the window's settings file in the link's directory, if any.
std::optional<std::string> CommSetBeside(const std::string& link)
{
    if (link.empty())
        return std::nullopt;
    // A bare link name such as COM1 has an empty parent path, so the file is then looked for in
    // the working directory.
    std::ifstream file(std::filesystem::path(link).parent_path() / "comm.set", std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto parsed = luxsim::ParseOptions(arguments);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << "luxsim: " << *error << "; see 'luxsim --help'.\n";
        return 2;
    }
    const auto& options = std::get<luxsim::Options>(parsed);
    if (options.help) {
        std::cout << luxsim::HelpText();
        return 0;
    }

    try {
        const std::optional<std::string> commSet = CommSetBeside(options.link);
        // A rate given with --baud wins over the settings file, even when it is 0.
        const int baud = options.baud.value_or(luxsim::DefaultBaud(commSet));
        const int stopFd = luxsim::InstallStopSignals();
        std::optional<luxsim::RequestLog> log;
        if (!options.requestLog.empty())
            log.emplace(options.requestLog);

        if (options.listen) {
            luxsim::TcpEnd end(*options.listen, options.listenAny);
            // endl flushes, so a program reading this through a pipe gets the line before Run
            // blocks.
            std::cout << end.Url() << std::endl;
            luxsim::Simulator(options, baud, end, log ? &*log : nullptr).Run(stopFd);
            return 0;
        }
        luxsim::PseudoTerminal terminal;
        // Declared after the terminal and therefore destroyed before it: when an exception leaves
        // this block, the link goes first and does not outlive the terminal it points to.
        std::optional<luxsim::DeviceLink> link;
        if (!options.link.empty())
            link.emplace(options.link, terminal.SerialPath());
        std::cout << terminal.SerialPath() << std::endl;
        luxsim::TerminalEnd end(terminal);
        luxsim::Simulator(options, baud, end, log ? &*log : nullptr).Run(stopFd);
        terminal.Close(); // the hang-up comes before the link goes
    } catch (const luxsim::RefusedAddress& error) {
        std::cerr << "luxsim: " << error.what() << ".\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "luxsim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
