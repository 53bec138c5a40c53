#pragma once

#include "luxctl/output.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>

class Line;

// What a command is given: the options common to all, its own options and
// arguments (in `parser`), and the positional arguments after its name.
struct Invocation {
    QString port; // as given, or from comm.set beside luxctl
    QString noPort; // without a port: why, and what to do
    int baud = 9600;
    std::uint8_t station = 1;
    std::chrono::milliseconds timeout{500};
    Format format = Format::Text;
    bool verbose = false;
    const QCommandLineParser* parser = nullptr;
    QStringList arguments;

    // The line, opened as --port and --baud say.
    std::unique_ptr<Line> openLine() const;

    // An integer option within low to high; Failure (kBadUsage) otherwise.
    int number(const QString& option, int fallback, int low, int high) const;
};

// An integer text within low to high, named `what` in the error.
int NumberArgument(const QString& text, const QString& what, int low, int high);
