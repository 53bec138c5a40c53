/*
 * Formats the summary table, writes the raw samples and keeps a run going past a part that fails.
 * Parts::Run turns a part's exception into a heading in the Table it shares with its caller, so
 * the table can still be printed at the end.
 */
#include "report.h"

#include <exception>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace bench {

namespace {

constexpr int kFigureWidth = 46;
constexpr int kNumberWidth = 11;

} // namespace

std::string Fixed(double value, int decimals)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

void Table::Print(std::ostream& out) const
{
    out << std::left << std::setw(kFigureWidth) << "figure" << std::right << std::setw(kNumberWidth) << "ours"
        << std::setw(kNumberWidth) << "peer" << std::setw(kNumberWidth) << "ratio" << "  goal\n";
    for (const Row& row : lines_) {
        // Negative decimals mark a Section's heading, so a row with figures needs 0 or more.
        if (row.decimals < 0) {
            out << row.figure << '\n';
            continue;
        }
        // Without a peer, or with one of 0, the ratio is a dash; 3 against 2 gives 1.50.
        const bool hasRatio = row.peer && *row.peer != 0;
        out << std::left << std::setw(kFigureWidth) << ("  " + row.figure) << std::right << std::setw(kNumberWidth)
            << Fixed(row.ours, row.decimals) << std::setw(kNumberWidth)
            << (row.peer ? Fixed(*row.peer, row.decimals) : "-") << std::setw(kNumberWidth)
            << (hasRatio ? Fixed(row.ours / *row.peer, 2) : "-");
        if (!row.goal.empty())
            out << "  " << row.goal << (row.met ? (*row.met ? "  met" : "  MISSED") : "");
        out << '\n';
    }
}

void Parts::Step(const std::string& step)
{
    step_ = step;
    std::cerr << program_ << ": " << step << std::endl;
}

void Parts::Run(const std::string& part, const std::function<void()>& body)
{
    // Sets the step to the part's name, so that a failure before the body's first Step does not
    // name the previous part's last one.
    Step(part);
    try {
        body();
    } catch (const std::exception& error) {
        failed_ = true;
        std::cerr << program_ << ": " << part << " failed at " << step_ << ": " << error.what() << std::endl;
        // A line of its own where the part's rows would be.
        table_.Add(Section{part + ": FAILED at " + step_ + ": " + error.what()});
    }
}

RawSamples::RawSamples(const std::string& path) : file_(path)
{
    if (!file_)
        throw std::runtime_error("cannot write " + path);
    file_ << std::setprecision(12);
}

void RawSamples::Add(const std::string& series, const std::vector<double>& values)
{
    for (const double value : values)
        file_ << series << ' ' << value << '\n';
    // Flushed after each series, so that what was measured stays in the file if the run dies
    // later.
    file_.flush();
}

} // namespace bench
