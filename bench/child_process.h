#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

// A program run by the benchmark: its standard output read line by line
// through a pipe, its standard error appended to a file, and at its end the
// CPU time it used (from wait4, to the microsecond).
class ChildProcess {
public:
    // arguments[0] is looked up in PATH when it has no slash. environment
    // holds "NAME=value" entries that are added to this process's own or
    // replace them. Throws std::runtime_error when the program cannot be started.
    ChildProcess(const std::vector<std::string>& arguments, const std::string& errorFile,
                 const std::vector<std::string>& environment = {});
    ~ChildProcess(); // a child still running is killed
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }

    // The next line of its output, or nothing once it has closed its output
    // or timeoutMs has passed.
    std::optional<std::string> ReadLine(int timeoutMs);
    // Every line until it closes its output.
    std::vector<std::string> ReadAllLines();
    // Reads and drops its output for ms, so that it never blocks on a full pipe.
    void DiscardOutputFor(int ms);

    void Signal(int signal);

    struct Exit {
        int status;         // as waitpid gives it
        std::int64_t cpuNs; // user plus system time
        long maxRssKb;      // peak resident memory
    };
    Exit Wait();

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string pending_;
    bool ended_ = false;
};

} // namespace bench
