#pragma once

// SIGINT and SIGTERM end a long-running command in order: they set a flag
// and break off any wait (no SA_RESTART), and the command, seeing the flag,
// ends with its summary and its clean-up.
void InstallStopSignals();

// Whether a stop signal has come.
bool StopAsked();
