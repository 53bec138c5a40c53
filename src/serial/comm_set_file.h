#pragma once

#include "protocol/comm_settings.h"

#include <QString>

#include <optional>

// The serial settings kept in comm.set: read only when the path is a plain
// file (a named pipe in its place would hold the reader up), and only its
// start (the file holds one short line; a larger one is not ours). nullopt
// when there is no such file or it cannot be read.
std::optional<commset::CommSetValues> ReadCommSetFile(const QString& path);
