#pragma once

#include <QString>

// luxctl's exit codes, as its help and the README give them.
enum ExitCode {
    kSuccess = 0,
    kBadReply = 1,    // a reply that fails its checks, or an exception reply
    kBadUsage = 2,    // a wrong command line or a value refused
    kBrokerFailure = 2, // a broker that trying again will not mend: a bad URL, a refused login, a bad certificate
    kPortFailure = 3, // the port cannot be opened, or vanished
    kTimeout = 4,     // no whole reply in time
};

// Ends a command: the exit code and one plain sentence for stderr that says
// what to do.
struct Failure {
    ExitCode code;
    QString sentence;
};
