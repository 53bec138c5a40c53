// The soak: the real window against luxsim, "单次" pressed again as soon as
// the previous reply is shown, many thousand times. Prints the figures and
// fails on a reply lost or wrong, or on memory that keeps growing; under
// AddressSanitizer its leak checker judges the end.
//   soak_queries [QUERIES]      (default 100000)
#include "e2e_fixture.h"
#include "resident_memory.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int kEarlyCheckpoint = 1000;
// Allowed growth of the resident memory from the early checkpoint to the end.
constexpr long kGrowthLimitKb = 1024;

// Presses "单次" and runs the event loop until the reply has been handled.
// One loop and one timer for all queries, so that the soak itself leaves
// nothing behind from one query to the next.
class Querying {
public:
    explicit Querying(frmMain& window) : window_(window)
    {
        // Connected after the window's own handler, so this runs once the reply is shown.
        QObject::connect(&window.SerialControl(), &MSComm::OnComm, &loop_, [this] {
            if (window_.SerialControl().CommEvent() == MSComm::comEvReceive)
                loop_.exit(0);
        });
        timeout_.setSingleShot(true);
        QObject::connect(&timeout_, &QTimer::timeout, &loop_, [this] { loop_.exit(1); });
    }

    bool queryAndAwaitReply()
    {
        timeout_.start(5000);
        Click(window_, "comDoOnce");
        const bool answered = loop_.exec() == 0;
        timeout_.stop();
        return answered;
    }

private:
    frmMain& window_;
    QEventLoop loop_;
    QTimer timeout_;
};

bool ReplyIsShown(frmMain& window)
{
    const QByteArray reply = ShownReply(window);
    return IsOneRegisterReply(reply, 0x01) && TextOf(window, "txtValue(0)") == QString::number(FirstWord(reply));
}

} // namespace

int main(int argc, char** argv)
{
    // The window is never shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int queries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    if (queries < kEarlyCheckpoint) {
        std::fprintf(stderr, "usage: soak_queries [QUERIES], at least %d\n", kEarlyCheckpoint);
        return 2;
    }

    BoxRecorder boxes;
    WindowOnLuxsim w;
    if (!w.window) {
        std::fprintf(stderr, "soak: luxsim did not start\n");
        return 1;
    }
    frmMain& window = *w;

    Querying querying(window);
    QElapsedTimer elapsed;
    elapsed.start();
    long earlyKb = 0;
    int wrong = 0;
    for (int query = 1; query <= queries; ++query) {
        if (!querying.queryAndAwaitReply()) {
            std::fprintf(stderr, "soak: query %d got no reply within 5 s\n", query);
            return 1;
        }
        if (!ReplyIsShown(window))
            ++wrong;
        if (query == kEarlyCheckpoint)
            earlyKb = ResidentKb();
    }
    const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
    const long endKb = ResidentKb();
    const long growthKb = endKb - earlyKb;

    std::printf("soak: %d queries in %.1f s (%.3f ms each), %d replies shown wrong, %lld message boxes\n", queries,
                seconds, 1000 * seconds / queries, wrong, qlonglong(boxes.boxes.size()));
    std::printf("soak: VmRSS %ld kB after %d queries, %ld kB after %d (%+ld kB)%s\n", earlyKb, kEarlyCheckpoint, endKb,
                queries, growthKb, kJudgeGrowth ? "" : ", not judged under AddressSanitizer");

    bool passed = wrong == 0 && boxes.boxes.isEmpty();
    if (kJudgeGrowth && growthKb > kGrowthLimitKb) {
        std::printf("soak: memory grew by more than %ld kB\n", kGrowthLimitKb);
        passed = false;
    }
    return passed ? 0 : 1;
}
