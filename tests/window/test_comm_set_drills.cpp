// comm.set in bad shape on the real window: files of any size and content,
// or a named pipe, start the program quietly, a save that fails midway
// leaves the valid file that was there, and a save into a folder that only
// its owner may write goes into the file in place.
#include "pty_pair.h"
#include "window_harness.h"

#include <QRandomGenerator>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype kHuge = 8 * 1024 * 1024;

// Bytes 0x80 to 0xFF only, so no digit and no separator among them.
QByteArray HighBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char& b : bytes)
        b = char(0x80 | random.bounded(0x80));
    return bytes;
}

// While it lives, no file of this process can grow: a write to one fails
// (EFBIG, the signal ignored), for root as for anyone.
class NoFileGrowth {
public:
    NoFileGrowth()
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        active_ = setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~NoFileGrowth()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    NoFileGrowth(const NoFileGrowth&) = delete;
    NoFileGrowth& operator=(const NoFileGrowth&) = delete;

    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
    bool active_ = false;
};

// A program that opens a named pipe for reading waits until someone opens
// it for writing. After a grace period this opens the writing end as soon as
// a reader waits, so such a program goes on instead of hanging the test, and
// tells whether it had to.
class PipeRescue {
public:
    explicit PipeRescue(const QString& path) : path_(QFile::encodeName(path)), thread_([this] { watch(); }) {}
    ~PipeRescue() { stop(); }
    PipeRescue(const PipeRescue&) = delete;
    PipeRescue& operator=(const PipeRescue&) = delete;

    // Ends the watch; whether a reader had to be released.
    bool stop()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
        return rescued_;
    }

private:
    void watch()
    {
        const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done_) {
            if (std::chrono::steady_clock::now() >= patience) {
                // Without a reader this open fails (ENXIO) rather than waits.
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    rescued_ = true;
                    ::close(fd); // the reader sees the end of the file
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    const QByteArray path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> rescued_{false};
    std::thread thread_; // last: starts once the rest is in place
};

// While it lives, this thread may not create files in the program folder but
// may write comm.set when the file's mode lets its owner: as installed, where
// the folder is root's and the file belongs to the users of serial ports. As
// root, whom no mode stops, the thread takes an unprivileged file-system user
// that owns the file; anyone else owns both and loses the folder's write bit.
class ReadOnlyFolder {
public:
    ReadOnlyFolder(const ProgramDir& dir, mode_t fileMode)
        : folder_(QFile::encodeName(dir.path())), asRoot_(geteuid() == 0)
    {
        const QByteArray file = QFile::encodeName(dir.file(QStringLiteral("comm.set")));
        if (asRoot_) {
            ::chmod(folder_.constData(), 0755);
            if (::chown(file.constData(), kNobody, gid_t(-1)) != 0)
                qFatal("cannot give comm.set to the unprivileged user");
            ::setfsuid(kNobody);
        } else {
            ::chmod(folder_.constData(), 0555);
        }
        ::chmod(file.constData(), fileMode);
    }
    ~ReadOnlyFolder()
    {
        if (asRoot_)
            ::setfsuid(0);
        ::chmod(folder_.constData(), 0700);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Whether a new file in the folder is refused, as the case needs.
    bool real() const
    {
        const QByteArray probe = folder_ + "/probe";
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return errno == EACCES;
        ::close(fd);
        ::unlink(probe.constData());
        return false;
    }

private:
    static constexpr uid_t kNobody = 65534;
    const QByteArray folder_;
    const bool asRoot_;
};

// What the next press of "保存设置" saves: 5,19200.
void ChooseCom5At19200(frmMain& window)
{
    Control<SelectionCombo>(window, "Combo1")->selectItem(4);
    Control<SelectionCombo>(window, "Combo2")->selectItem(3);
}

QStringList Entries(const ProgramDir& dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class TestCommSetDrills : public QObject {
    Q_OBJECT

private slots:
    void anyFileStartsQuietly_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("commNum"); // 0: the port stays closed

        const QByteArray line("3,9600\r\n");
        QTest::newRow("huge, a valid line first") << line + QByteArray(kHuge, 'x') << 3;
        QTest::newRow("huge, all garbage") << HighBytes(kHuge) << 0;
        QTest::newRow("huge, one endless line") << QByteArray("3,9600") + QByteArray(kHuge, '0') << 3;
        QTest::newRow("garbage, then a valid line") << HighBytes(64) + "\r\n" + line << 0;
        QTest::newRow("a valid line, then NULs") << line + QByteArray(4096, '\0') << 3;
        QTest::newRow("NULs only") << QByteArray(4096, '\0') << 0;
    }

    void anyFileStartsQuietly()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, commNum);

        ProgramDir dir;
        PtyPair pty;
        QVERIFY(pty.link(dir.path(), 3));
        dir.writeCommSet(contents);
        BoxRecorder boxes;
        frmMain window(dir.path());

        QCOMPARE(int(window.State().CommNum), commNum);
        QCOMPARE(window.SerialControl().PortOpen(), commNum == 3);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(dir.commSet(), contents); // reading never writes
    }

    void aNamedPipeDoesNotHoldUpTheStart()
    {
        ProgramDir dir;
        QCOMPARE(mkfifo(QFile::encodeName(dir.file("comm.set")).constData(), 0600), 0);
        BoxRecorder boxes;
        PipeRescue rescue(dir.file("comm.set"));
        frmMain window(dir.path());
        QVERIFY2(!rescue.stop(), "the start waited for a writer to the pipe");
        QVERIFY(!window.SerialControl().PortOpen());
        QVERIFY(boxes.boxes.isEmpty());
    }

    void aFailedSaveKeepsTheValidFile()
    {
        ProgramDir dir;
        PtyPair com3;
        PtyPair com5;
        QVERIFY(com3.link(dir.path(), 3));
        QVERIFY(com5.link(dir.path(), 5));
        dir.writeCommSet("3,9600\r\n");
        const QStringList entries = Entries(dir);

        BoxRecorder boxes;
        frmMain window(dir.path());
        ChooseCom5At19200(window);
        {
            const NoFileGrowth noGrowth;
            QVERIFY(noGrowth.active());
            Click(window, "cmdCom");
        }
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("串口设置保存失败")});
        QCOMPARE(dir.commSet(), QByteArray("3,9600\r\n"));
        QCOMPARE(Entries(dir), entries); // no half-written file left beside it

        // Once files can grow again, the same press saves.
        Click(window, "cmdCom");
        QCOMPARE(boxes.texts().last(), QStringLiteral("串口设置保存成功"));
        QCOMPARE(dir.commSet(), QByteArray("5,19200\r\n"));
        QVERIFY(window.SerialControl().PortOpen());
    }

    void aSaveInAFolderThatIsNotWritable_data()
    {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("commSet");

        QTest::newRow("the file writable: written in place")
            << 0644 << QStringLiteral("串口设置保存成功") << QByteArray("5,19200\r\n");
        QTest::newRow("the file read-only too") << 0444 << QStringLiteral("串口设置保存失败") << QByteArray("3,9600\r\n");
    }

    void aSaveInAFolderThatIsNotWritable()
    {
        QFETCH(int, fileMode);
        QFETCH(QString, message);
        QFETCH(QByteArray, commSet);

        // Ports that never open, so that no lock file of a port is made as one
        // user and removed as another: the save goes on as with any port.
        ProgramDir dir;
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/ttyUSB0"), dir.file(QStringLiteral("COM3"))));
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/ttyUSB1"), dir.file(QStringLiteral("COM5"))));
        dir.writeCommSet("3,9600\r\n");
        const QStringList entries = Entries(dir);

        BoxRecorder boxes;
        frmMain window(dir.path());
        ChooseCom5At19200(window);
        {
            const ReadOnlyFolder readOnly(dir, mode_t(fileMode));
            QVERIFY2(readOnly.real(), "a new file in the folder was not refused");
            Click(window, "cmdCom");
        }
        QCOMPARE(boxes.texts(), QStringList{message});
        QCOMPARE(dir.commSet(), commSet);
        QCOMPARE(Entries(dir), entries);
    }
};

QTEST_MAIN(TestCommSetDrills)
#include "test_comm_set_drills.moc"
