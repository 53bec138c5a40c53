#pragma once

#include <QString>

// luxctl's exit codes, as its help and the README give them.
enum ExitCode {
    kSuccess = 0,
    kBadReply = 1,    // a reply that fails its checks, or an exception reply
    kBadUsage = 2,    // a wrong command line or a value refused
    kPortFailure = 3, // the port cannot be opened, or vanished
    kBrokerFailure = 3, // the broker cannot be used: a bad URL, a refused login
    kTimeout = 4,     // no whole reply in time
};

// Ends a command: the exit code and one plain sentence for stderr that says
// what to do.
struct Failure {
    ExitCode code;
    QString sentence;
};
