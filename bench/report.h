#pragma once

#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bench {

// value with that many decimals.
std::string Fixed(double value, int decimals);

// One row of the summary: our figure, the peer's, their ratio and the goal.
struct Row {
    std::string figure;
    double ours;
    std::optional<double> peer;
    std::string goal;         // empty: none
    std::optional<bool> met;  // unset: no goal to judge
    int decimals = 2;
};

// A line of its own for each section heading: a row with no figure.
struct Section {
    std::string title;
};

class Table {
public:
    void Add(Row row) { lines_.emplace_back(std::move(row)); }
    void Add(Section section) { lines_.emplace_back(Row{section.title, 0, {}, {}, {}, -1}); }
    void Print(std::ostream& out) const;

private:
    std::vector<Row> lines_;
};

// Runs the benchmark's parts one after the other. A part that fails puts its
// failure into the table, naming the step it was at, and the run goes on
// with the next part, so that a table is always printed.
class Parts {
public:
    // program: the name that the progress lines on standard error begin with.
    Parts(Table& table, std::string program) : table_(table), program_(std::move(program)) {}

    void Run(const std::string& part, const std::function<void()>& body);
    // Says on standard error what the running part does now; a failure names it.
    void Step(const std::string& step);
    bool AnyFailed() const { return failed_; }

private:
    Table& table_;
    std::string program_;
    std::string step_;
    bool failed_ = false;
};

// Every sample of the run, one "series value" line each, for a second look.
class RawSamples {
public:
    explicit RawSamples(const std::string& path);
    void Add(const std::string& series, const std::vector<double>& values);
    void Add(const std::string& series, double value) { Add(series, std::vector<double>{value}); }

private:
    std::ofstream file_;
};

} // namespace bench
