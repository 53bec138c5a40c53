// A megabyte of noise from the far side, as fast as the line takes it, while
// the window polls every 50 ms. The window must keep its event loop turning,
// hold no more than its 1024-byte input buffer, keep counters that make
// sense, and answer a clean reply once the noise stops.
#include "luxsim/pseudo_terminal.h"
#include "window_harness.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qsizetype kFloodBytes = 1024 * 1024;
const QByteArray kQuery = Hex("010300000001840A");
const QByteArray kReply100 = Hex("0103020064B9AF");

QByteArray RandomBytes(qsizetype count)
{
    QRandomGenerator random(7);
    QByteArray bytes(count, Qt::Uninitialized);
    std::generate(bytes.begin(), bytes.end(), [&] { return char(random.bounded(256)); });
    return bytes;
}

// Writes bytes to the far side from a thread of its own, each as soon as the
// line has room, until all are written or it is stopped.
class Flood {
public:
    Flood(int fd, QByteArray bytes)
        : thread_([this, fd, bytes = std::move(bytes)] {
              qsizetype sent = 0;
              while (sent < bytes.size() && !stop_) {
                  pollfd room{fd, POLLOUT, 0};
                  if (poll(&room, 1, 50) <= 0)
                      continue;
                  const ssize_t n = ::write(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent));
                  if (n > 0)
                      sent += n;
              }
              finished_ = sent == bytes.size();
          })
    {
    }
    ~Flood()
    {
        stop_ = true;
        thread_.join();
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    bool finished() const { return finished_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_; // last, so that it starts after the flags exist
};

// What the window has sent so far, read from the far side without waiting.
QByteArray SentByWindow(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    return bytes;
}

// Watches the window while the flood runs: the fullest its input buffer was
// seen, between events and in what each receive event took out of it (the
// reply text shows three characters a byte), and the longest the event loop
// left a 5 ms timer waiting, which is how late anything posted to it ran.
class Watch {
public:
    explicit Watch(frmMain& window)
    {
        MSComm& comm = window.SerialControl();
        // Connected after the window's own handler, so it runs once the bytes are shown.
        QObject::connect(&comm, &MSComm::OnComm, &sampler_, [this, &window, &comm] {
            if (comm.CommEvent() == MSComm::comEvReceive)
                fullest = std::max(fullest, int(TextOf(window, "txtState").size() / 3));
        });
        QObject::connect(&sampler_, &QTimer::timeout, [this, &comm] {
            fullest = std::max(fullest, comm.InBufferCount());
            longestWaitMs = std::max(longestWaitMs, sinceLastTick_.restart() - kPeriodMs);
        });
        sampler_.setTimerType(Qt::PreciseTimer);
        sampler_.start(kPeriodMs);
        sinceLastTick_.start();
    }

    int fullest = 0;
    qint64 longestWaitMs = 0;

private:
    static constexpr int kPeriodMs = 5;
    QTimer sampler_;
    QElapsedTimer sinceLastTick_;
};

} // namespace

class TestDrillFlood : public QObject {
    Q_OBJECT

private slots:
    void aFloodOfNoiseWhilePollingLeavesTheWindowResponsive()
    {
        BoxRecorder boxes;
        ProgramDir dir;
        luxsim::PseudoTerminal line;
        const int farSide = line.Master();
        QVERIFY(QFile::link(QString::fromStdString(line.SerialPath()), dir.file("COM3")));
        dir.writeCommSet("3,9600\r\n");
        frmMain window(dir.path());
        QVERIFY(window.SerialControl().PortOpen());
        SetText(window, "txtTimerSet", "50");
        Click(window, "cmdOneM");

        QElapsedTimer elapsed;
        elapsed.start();
        {
            Watch watch(window);
            Flood flood(farSide, RandomBytes(kFloodBytes));
            QVERIFY(WaitUntil([&] { return flood.finished(); }, 30000));
            qInfo("flood of %lld bytes taken in %lld ms: longest wait of the event loop %lld ms, input buffer at "
                  "most %d bytes, %s polls, %d serial events",
                  qlonglong(kFloodBytes), qlonglong(elapsed.elapsed()), qlonglong(watch.longestWaitMs), watch.fullest,
                  qPrintable(TextOf(window, "lblCounter")), int(window.State().RecvCount));
            QVERIFY2(watch.longestWaitMs < 1000, qPrintable(QString::number(watch.longestWaitMs)));
            QVERIFY2(watch.fullest <= MSComm::kInBufferSize, qPrintable(QString::number(watch.fullest)));
        }
        Click(window, "cmdStopOnce");

        bool isNumber = false;
        const int polls = TextOf(window, "lblCounter").toInt(&isNumber);
        QVERIFY(isNumber && polls >= 1 && polls <= 65536);
        QVERIFY(window.State().RecvCount > 0);
        QCOMPARE(TextOf(window, "lblErrCounter"), QString::number(window.State().RecvCount));
        // Every poll left whole, noise or not.
        QTest::qWait(100);
        QCOMPARE(SentByWindow(farSide), kQuery.repeated(polls - 1));

        // The line quiet again: a query and its clean reply.
        Click(window, "comDoOnce");
        QByteArray request;
        QVERIFY(WaitUntil([&] { return (request += SentByWindow(farSide)).size() >= kQuery.size(); }));
        QCOMPARE(request, kQuery);
        QCOMPARE(::write(farSide, kReply100.constData(), std::size_t(kReply100.size())), ssize_t(kReply100.size()));
        QVERIFY(WaitUntil([&] { return TextOf(window, "txtValue(0)") == QStringLiteral("100"); }));
        QCOMPARE(TextOf(window, "txtState"), QStringLiteral(" 01 03 02 00 64 B9 AF"));
        QVERIFY(boxes.boxes.isEmpty());
    }
};

QTEST_MAIN(TestDrillFlood)
#include "test_drill_flood.moc"
