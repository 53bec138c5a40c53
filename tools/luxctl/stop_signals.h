#pragma once

// SIGINT and SIGTERM end a long-running command in order: they set a flag
// and break off any wait (no SA_RESTART), and the command, seeing the flag,
// ends with its summary and its clean-up.
void InstallStopSignals();

// Whether a stop signal has come since the start or the last ForgetStop().
bool StopAsked();

// Forgets the stop signals so far, so that a clean-up that may take a while
// (the poll's drain) can be cut short by one more.
void ForgetStop();
