// Drives the real window in-process through its own controls and prints what
// it measured as "name value" lines (a name given more than once is a series):
//   bench_window poll DIR PERIOD_MS SECONDS   cyclic polling for a while
//   bench_window latency DIR COUNT            single queries, press to value painted
//   bench_window queries DIR COUNT            queries back to back, memory on the way
// DIR is the program directory, holding comm.set and the COMn link to the
// simulator.
#include "offscreen.h"
#include "polling_report.h"
#include "window_harness.h"

#include <QApplication>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using bench::MonotonicNs;
using bench::Print;
using bench::PrintMemory;
using bench::RunFor;

const QString kDisplay = QStringLiteral("txtValue(0)");

// When each tick of the window's timer begins, before the window handles it:
// the period as the window keeps it, apart from the line that carries the
// requests to the simulator.
class TickStamps : public QObject {
public:
    explicit TickStamps(QTimer& timer) { timer.installEventFilter(this); }
    const std::vector<std::int64_t>& Times() const { return times_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            times_.push_back(MonotonicNs());
        return false;
    }

private:
    std::vector<std::int64_t> times_;
};

void Poll(frmMain& window, int periodMs, int seconds)
{
    const TickStamps ticks(window.CycleTimer());
    SetText(window, "txtTimerSet", QString::number(periodMs));
    bench::PollAndReport(
        periodMs, seconds, [&] { Click(window, "cmdOneM"); },
        [&] {
            Click(window, "cmdStopOnce");
            return TextOf(window, "lblCounter").toLongLong() - 1;
        },
        ticks.Times());
}

// The display box of the illuminance: when its text next changes, and when
// it is next painted after that.
class DisplayWatch : public QObject {
public:
    explicit DisplayWatch(QLineEdit* box) : box_(box)
    {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (armed_ && !text.isEmpty() && !changedAt_)
                changedAt_ = MonotonicNs();
        });
    }

    void Arm()
    {
        armed_ = true;
        changedAt_.reset();
        paintedAt_.reset();
    }

    // Runs the event loop until the box has been painted with a new value.
    bool WaitPainted(int timeoutMs)
    {
        QEventLoop loop;
        loop_ = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        if (!paintedAt_)
            loop.exec();
        loop_ = nullptr;
        armed_ = false;
        return paintedAt_.has_value();
    }

    std::int64_t ChangedAt() const { return *changedAt_; }
    std::int64_t PaintedAt() const { return *paintedAt_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == box_ && event->type() == QEvent::Paint && changedAt_ && !paintedAt_) {
            paintedAt_ = MonotonicNs();
            if (loop_)
                QTimer::singleShot(0, loop_, &QEventLoop::quit); // after the paint itself
        }
        return false;
    }

private:
    QLineEdit* box_;
    bool armed_ = false;
    std::optional<std::int64_t> changedAt_;
    std::optional<std::int64_t> paintedAt_;
    QEventLoop* loop_ = nullptr;
};

// Presses "单次" count times, each from a quiet window whose display was
// blanked, so that every reply changes it.
void Latency(frmMain& window, int count)
{
    DisplayWatch watch(Control<QLineEdit>(window, kDisplay));
    bench::PressAndReport(
        count, [&] { SetText(window, kDisplay, QString()); },
        [&](int giveUpMs) -> std::optional<bench::ValueShown> {
            watch.Arm();
            Click(window, "comDoOnce");
            if (!watch.WaitPainted(giveUpMs))
                return std::nullopt;
            return bench::ValueShown{watch.ChangedAt(), watch.PaintedAt()};
        });
}

// Presses "单次" again as soon as the window has shown the previous reply.
void Queries(frmMain& window, int count)
{
    constexpr int kStallMs = 500; // a reply lost on the line: press again
    constexpr int kMemoryEvery = 10'000;
    MSComm& serial = window.SerialControl();
    QEventLoop loop;
    QTimer stall;
    stall.setInterval(kStallMs);
    int replies = 0;
    int stalls = 0;
    const auto press = [&] {
        stall.start();
        Click(window, "comDoOnce");
    };
    QObject::connect(&stall, &QTimer::timeout, &loop, [&] {
        ++stalls;
        press();
    });
    // Connected after the window's own handler, so it runs once the reply is shown.
    QObject::connect(&serial, &MSComm::OnComm, &loop, [&] {
        if (serial.CommEvent() != MSComm::comEvReceive)
            return;
        ++replies;
        if (replies == 1000)
            PrintMemory("1000");
        if (replies % kMemoryEvery == 0)
            Print("rss_kb", bench::StatusKb("self", "VmRSS"));
        if (replies == count) {
            stall.stop();
            loop.quit();
            return;
        }
        QMetaObject::invokeMethod(&loop, press, Qt::QueuedConnection);
    });
    const std::int64_t cpuBefore = bench::ProcessCpuNs();
    const std::int64_t start = MonotonicNs();
    press();
    loop.exec();
    Print("elapsed_ns", MonotonicNs() - start);
    Print("cpu_ns", bench::ProcessCpuNs() - cpuBefore);
    Print("stalls", stalls);
    PrintMemory("end");
}

int Usage()
{
    std::cerr << "usage: bench_window poll DIR PERIOD_MS SECONDS | latency DIR COUNT | queries DIR COUNT\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    bench::UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 3)
        return Usage();
    const QString mode = arguments[0];
    const int number = arguments[2].toInt();

    BoxRecorder boxes; // a box would wait for an operator who is not there
    frmMain window(arguments[1]);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    if (mode == "poll" && arguments.size() == 4)
        Poll(window, number, arguments[3].toInt());
    else if (mode == "latency")
        Latency(window, number);
    else if (mode == "queries")
        Queries(window, number);
    else
        return Usage();
    Print("boxes", boxes.boxes.size());
    return 0;
}
