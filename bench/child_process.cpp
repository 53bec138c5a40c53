/*
 * Starts a program with its standard output on a pipe, hands that output out line by line, and
 * reaps the program with its CPU time and peak memory. The constructor spawns; ReadLine moves
 * bytes from the pipe into pending_ and cuts lines from its front, and ReadAllLines and
 * DiscardOutputFor are loops around it. ended_ marks the end of the pipe, and pid_ stays positive
 * until Wait has reaped the child. Read the output before calling Wait: a child blocked on a full
 * pipe does not exit.
 */
#include "child_process.h"

#include "process_facts.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace bench {

namespace {

// This process's environment with the given entries added or replaced.
std::vector<std::string> Merged(const std::vector<std::string>& overrides)
{
    // An entry without '=' gets an empty name, since npos + 1 wraps to 0.
    const auto name = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
    std::vector<std::string> merged = overrides;
    for (char** entry = environ; *entry; ++entry) {
        const std::string inherited = *entry;
        if (std::none_of(overrides.begin(), overrides.end(),
                         [&](const std::string& o) { return name(o) == name(inherited); }))
            merged.push_back(inherited);
    }
    return merged;
}

// The pointers lead into strings, which must outlive them unchanged; the closing null marks the
// end for exec.
std::vector<char*> Pointers(const std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (const std::string& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, const std::string& errorFile,
                           const std::vector<std::string>& environment)
{
    int pipeEnds[2];
    // Close-on-exec keeps both ends out of other children; the copy dup2 makes as the child's
    // standard output lacks the flag and survives.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    const std::vector<std::string> variables = Merged(environment);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(variables);
    const int error = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the pipe would never report its end.
    close(pipeEnds[1]);
    output_ = pipeEnds[0];
    // posix_spawnp returns its error instead of setting errno. The destructor does not run after a
    // throwing constructor, so the read end is closed here.
    if (error != 0) {
        close(output_);
        throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
    }
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(output_);
}

std::optional<std::string> ChildProcess::ReadLine(int timeoutMs)
{
    const std::int64_t deadline = MonotonicNs() + std::int64_t(timeoutMs) * 1'000'000;
    for (;;) {
        if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const std::int64_t left = deadline - MonotonicNs();
        if (ended_ || left <= 0)
            return std::nullopt;
        // The wait is rounded up, so that 400,000 ns left waits 1 ms instead of spinning at 0. A
        // timeout or an interrupted poll goes back to the deadline check.
        pollfd fd{output_, POLLIN, 0};
        if (poll(&fd, 1, int(left / 1'000'000) + 1) <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = read(output_, buffer, sizeof buffer);
        if (count > 0)
            pending_.append(buffer, std::size_t(count));
        else if (count == 0 || errno != EINTR)
            ended_ = true;
    }
}

std::vector<std::string> ChildProcess::ReadAllLines()
{
    constexpr int kForever = 24 * 3600 * 1000;
    std::vector<std::string> lines;
    while (std::optional<std::string> line = ReadLine(kForever))
        lines.push_back(std::move(*line));
    // ReadLine leaves a last line without '\n' in pending_; exchange hands it out and empties the
    // buffer.
    if (!pending_.empty())
        lines.push_back(std::exchange(pending_, {}));
    return lines;
}

void ChildProcess::DiscardOutputFor(int ms)
{
    const std::int64_t deadline = MonotonicNs() + std::int64_t(ms) * 1'000'000;
    for (std::int64_t left = ms; left > 0; left = (deadline - MonotonicNs()) / 1'000'000)
        if (!ReadLine(int(left)) && ended_)
            usleep(unsigned(left * 1000)); // it has closed its output; just wait
}

void ChildProcess::Signal(int signal)
{
    if (pid_ > 0)
        kill(pid_, signal);
}

ChildProcess::Exit ChildProcess::Wait()
{
    int status = 0;
    rusage usage{};
    while (wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // The system may now reuse the number; -1 keeps Signal and the destructor from killing a
    // stranger.
    pid_ = -1;
    return {status, CpuNs(usage), usage.ru_maxrss};
}

} // namespace bench
