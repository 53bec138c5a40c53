// luxctl poll publishing to a real broker, as a whole program on luxsim's
// line: the readings on the broker are the rows of the log, the settings
// file does what its options do, a broker that goes away is waited for and
// what is queued at the end is sent before the poller exits, and a broker
// that cannot be used as given ends the run with exit status 2 and the rows
// kept.
#include "luxctl_process.h"
#include "test_broker.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The rows of a CSV log, past its header.
QStringList LogRows(const QString& path) { return FileLines(path).mid(1); }

// The CSV rows the published readings make: "time,lux,status".
QStringList RowsOf(const QList<QByteArray>& payloads)
{
    QStringList rows;
    for (const QByteArray& payload : payloads) {
        const QJsonObject reading = QJsonDocument::fromJson(payload).object();
        const QJsonValue lux = reading.value("lux");
        // A reading without a lux value leaves its field empty, as the log does: time T and status
        // S give "T,,S", and with lux 120 "T,120,S".
        rows << reading.value("time").toString() + u',' + (lux.isUndefined() ? QString() : QString::number(lux.toInt()))
                    + u',' + reading.value("status").toString();
    }
    return rows;
}

// luxctl polling in the background, for a test that acts while it runs;
// ended by its pid should the test end first.
class Poller {
public:
    explicit Poller(const QStringList& arguments) { process_.start(LUXCTL_PROGRAM, arguments); }
    // Once the process has ended both calls have nothing to do, so a test may call finish() first.
    ~Poller()
    {
        process_.terminate();
        process_.waitForFinished();
    }

    // Call it only while the poller runs: processId() is 0 after the end, and kill() with pid 0
    // signals the whole process group of the test.
    void signal(int number) { ::kill(pid_t(process_.processId()), number); }

    Run finish()
    {
        Run run;
        // After a crash or a timeout of 60 s exitCode keeps the value that Run starts with. The
        // output is read after the wait, so that it holds what was written up to the end.
        if (process_.waitForFinished(60000) && process_.exitStatus() == QProcess::NormalExit)
            run.exitCode = process_.exitCode();
        run.out = process_.readAllStandardOutput();
        run.err = process_.readAllStandardError();
        return run;
    }

private:
    QProcess process_;
};

// The queue file the summary names when readings were left in it.
QString QueueLeftIn(const Run& run)
{
    static const QRegularExpression kLeft(
        QStringLiteral("waits? in (\\S+); the next run with the same queue sends them"));
    return kLeft.match(QString::fromUtf8(run.err)).captured(1);
}

} // namespace

// The test functions start brokers and simulators of their own, so no retained value or session
// passes from one to another. What they share is the process environment, which luxctl inherits; a
// variable set for one test has to be unset before the next.
class TestLuxctlMqtt : public QObject {
    Q_OBJECT

    QTemporaryDir directory_;
    QString state_; // this test's

    QString statePath(const QString& name) const { return QDir(state_).filePath(name); }

private slots:
    // Qt Test calls this before each test function and each of its data rows. The name is made of
    // both, such as "whatARunLeavesQueuedIsSentBeforeItExits-count"; without rows the tag is empty
    // and the name ends in the hyphen. A shared directory would let one test send what another had
    // left in the queue.
    void init()
    {
        // The queue goes where the service manager would put it, one for each test.
        state_ = directory_.filePath(QString::fromLatin1(QTest::currentTestFunction()) + u'-'
                                     + QString::fromLatin1(QTest::currentDataTag()));
        QDir().mkpath(state_);
        qputenv("STATE_DIRECTORY", QFile::encodeName(state_));
    }

    void readingsOnTheBrokerAreTheRowsOfTheLog()
    {
        TestBroker broker;
        QVERIFY(broker.start());
        // Subscribed before the poller starts, so that it sees the readings as they are published
        // and not just a retained last one.
        const TestSubscriber subscriber(broker.port(), "plant/line1");
        Simulator sensor({"--baud", "9600"});
        const QString log = statePath("log.csv");
        const Run run = Luxctl(On(sensor, {"poll", "--period", "50", "--count", "5", "--format", "csv", "--output", log,
                                           "--mqtt",
                                           broker.url(), "--topic", "plant/line1", "--station", "1"}));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(LogRows(log).size(), 5);
        // The poller has ended by now, but the broker may still be passing messages on to the
        // subscriber, hence a wait and not a plain comparison.
        QVERIFY(subscriber.waitForPayloads("plant/line1/1/reading", 5));
        // The lists have to agree in order and in number too, so a reading lost, doubled or out of
        // turn fails here.
        QCOMPARE(RowsOf(subscriber.payloadsOn("plant/line1/1/reading")), LogRows(log));
        QCOMPARE(subscriber.payloadsOn("plant/line1/status").last(), "offline"); // ended cleanly
        // size() is 0 for a missing file as well, so it does not matter whether the empty queue
        // file is kept or removed.
        QCOMPARE(QFileInfo(statePath("mqtt.queue")).size(), 0); // nothing left to send
    }

    void theSettingsFileStandsForItsOptions()
    {
        TestBroker broker;
        QVERIFY(broker.start());
        const TestSubscriber subscriber(broker.port(), "plant/line2");
        Simulator sensor({"--baud", "9600", "--address", "7"});
        const QString log = statePath("line2.csv");
        QFile config(statePath("poll-line2.conf"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("port = %1\nbaud = 9600\nstation = 7\nperiod = 50\nbroker = %2\n"
                                    "topic = plant/line2\nlog = %3\nformat = csv\n")
                         .arg(sensor.device(), broker.url(), log)
                         .toUtf8());
        config.close();
        // --count is not in the file, so the run also shows that options and the settings file
        // work together.
        const Run run = Luxctl({"poll", "--config", config.fileName(), "--count", "3"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(LogRows(log).size(), 3);
        QVERIFY(subscriber.waitForPayloads("plant/line2/7/reading", 3));
        QCOMPARE(RowsOf(subscriber.payloadsOn("plant/line2/7/reading")), LogRows(log));

        // The same file was accepted a moment ago, so the refusal can only come from the line
        // added here.
        config.open(QIODevice::Append);
        config.write("speed = 9600\n");
        config.close();
        const Run refused = Luxctl({"poll", "--config", config.fileName(), "--count", "3"});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.err.contains("line 9: unknown setting \"speed\""), refused.err.constData());
    }

    void aPollerKilledDuringAnOutageSendsItsReadingsWhenRestarted()
    {
        TestBroker broker;
        QVERIFY(broker.start());
        const TestSubscriber subscriber(broker.port(), "plant/line3");
        // The subscriber has to have connected before this. The broker saves its session on the
        // way out, and after the restart it keeps the readings that arrive before the subscriber
        // is back.
        broker.stop();
        Simulator sensor({"--baud", "9600"});
        // Both runs take the same options, and with them the same broker, topic and queue. The
        // port of the broker does not change with the restart, so its URL stays valid.
        const QStringList publishing{"--period", "50", "--format", "csv", "--mqtt", broker.url(), "--topic", "plant/line3"};
        const QString killedLog = statePath("killed.csv");
        QProcess killed;
        killed.start(LUXCTL_PROGRAM, On(sensor, QStringList{"poll", "--output", killedLog} + publishing));
        // Without --count the poller would run on; ten rows take about half a second at a period
        // of 50 ms. SIGKILL leaves it no chance to send or save anything, so what arrives later
        // must already have been in the queue on disk.
        QTRY_VERIFY(LogRows(killedLog).size() >= 10);
        ::kill(pid_t(killed.processId()), SIGKILL);
        QVERIFY(killed.waitForFinished());

        QVERIFY(broker.start());
        const QString restartedLog = statePath("restarted.csv");
        const Run restarted = Luxctl(On(sensor, QStringList{"poll", "--count", "2", "--output", restartedLog} + publishing));
        QCOMPARE(restarted.exitCode, 0);
        // The expected order is that of the readings: those of the killed run first, then the two
        // of the restarted one. Comparing with the log also demands that a row written there was
        // queued, even just before the kill.
        const QStringList taken = LogRows(killedLog) + LogRows(restartedLog);
        QVERIFY(subscriber.waitForPayloads("plant/line3/1/reading", taken.size()));
        QCOMPARE(RowsOf(subscriber.payloadsOn("plant/line3/1/reading")), taken);
    }

    void aKilledPollerLeavesItsWill()
    {
        TestBroker broker;
        QVERIFY(broker.start());
        const TestSubscriber subscriber(broker.port(), "plant/line4");
        Simulator sensor({"--baud", "9600"});
        QProcess poller;
        poller.start(LUXCTL_PROGRAM, On(sensor, {"poll", "--period", "50", "--mqtt", broker.url(), "--topic", "plant/line4"}));
        // The poller hands its will to the broker when it connects. Killed before "online" arrives
        // it might not have done so, and there would be nothing for the broker to publish.
        QVERIFY(subscriber.waitForPayloads("plant/line4/status", 1));
        QCOMPARE(subscriber.payloadsOn("plant/line4/status").first(), "online");
        ::kill(pid_t(poller.processId()), SIGKILL);
        QVERIFY(poller.waitForFinished());
        // The second message comes from the broker and not from the poller: the connection broke
        // without an MQTT disconnect, so the broker published the will.
        QVERIFY(subscriber.waitForPayloads("plant/line4/status", 2));
        QCOMPARE(subscriber.payloadsOn("plant/line4/status").last(), "offline");
        // The next program on the line takes over the lock the killed poller
        // left (else it would stay, and a later luxctl given the dead
        // poller's pid would be taken for its holder).
        const Run next = Luxctl(On(sensor, {"read"}));
        QVERIFY2(next.exitCode == 0, next.err.constData());
    }

    void readingsGoOverTlsToABrokerThatProvesWhoItIs()
    {
        TestBroker broker;
        // This has to come before start(), which reads the configuration and then waits for both
        // ports. The subscriber below uses the plain one; only the poller goes over TLS.
        QVERIFY(broker.enableTls());
        QVERIFY(broker.start());
        const TestSubscriber subscriber(broker.port(), "plant/line5");
        Simulator sensor({"--baud", "0"});
        const Run run = Luxctl(On(sensor, {"poll", "--period", "50", "--count", "3", "--format", "csv", "--mqtt",
                                           broker.tlsUrl(), "--ca-file", broker.caFile(), "--topic", "plant/line5"}));
        QCOMPARE(run.exitCode, 0);
        QVERIFY(subscriber.waitForPayloads("plant/line5/1/reading", 3));
        // Without --output the log goes to stdout, so the rows are taken from there, past the CSV
        // header.
        QCOMPARE(RowsOf(subscriber.payloadsOn("plant/line5/1/reading")), run.lines().mid(1));
    }

    void aBrokerThatTryingAgainWillNotMendEndsTheRunWithStatus2_data()
    {
        // The ports are known only once the broker of the test exists, so the rows hold
        // placeholders that the test function replaces.
        QTest::addColumn<QString>("url"); // <broker> and <broker over TLS> stand for the test's broker
        QTest::addColumn<QByteArray>("says");
        QTest::newRow("bad URL") << "localhost:1883" << QByteArray("is not of the form mqtt://host:port");
        QTest::newRow("refused login") << "<broker>" << QByteArray("refused the connection");
        // Its CA is not among the system's.
        QTest::newRow("untrusted certificate") << "<broker over TLS>" << QByteArray("did not prove who it is over TLS");
    }

    void aBrokerThatTryingAgainWillNotMendEndsTheRunWithStatus2()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, says);
        // The login is "poller" with "right", while the environment set below gives "wrong". The
        // TLS row does not get as far as the login, because the handshake fails first.
        TestBroker broker(QStringLiteral("poller"), QStringLiteral("right"));
        QVERIFY(broker.enableTls());
        QVERIFY(broker.start());
        // The bad URL contains neither placeholder and stays as it is.
        url.replace("<broker over TLS>", broker.tlsUrl()).replace("<broker>", broker.url());
        qputenv("LUXCTL_MQTT_USER", "poller");
        qputenv("LUXCTL_MQTT_PASSWORD", "wrong");
        Simulator sensor({"--baud", "9600"});
        const QString log = statePath(QStringLiteral("%1.csv").arg(QTest::currentDataTag()));
        const Run run = Luxctl(On(sensor, {"poll", "--period", "50", "--count", "100", "--format", "csv", "--output",
                                           log, "--mqtt", url}));
        // Unset before the first check: a failed check returns from the function at once, and
        // later tests would inherit the wrong login.
        qunsetenv("LUXCTL_MQTT_USER");
        qunsetenv("LUXCTL_MQTT_PASSWORD");
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(says), run.err.constData());
        const QStringList rows = LogRows(log);
        // 100 readings at 50 ms would take about 5 s, so fewer rows mean that the broker ended the
        // run and not --count. There is no lower bound, as the error may come before the first
        // reading.
        QVERIFY(rows.size() < 100); // ended early, every row taken still there
        // The status is the last field of a row, so this also finds a row that was cut off when
        // the run ended.
        for (const QString& row : rows)
            QVERIFY(row.endsWith(",good"));
    }

    void anUnknownHostIsAnOutage()
    {
        Simulator sensor({"--baud", "9600"});
        // Names under .invalid are reserved and do not resolve. With a drain of 0 the poller does
        // not wait for the broker at the end, and 40 readings keep it running for about 2 s.
        const Run run = Luxctl(On(sensor, {"poll", "--period", "50", "--count", "40", "--drain", "0", "--mqtt",
                                           "mqtt://no-such-broker.invalid"}));
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // There is no --format csv here and so no header to leave out: 40 lines are 40 readings.
        QCOMPARE(run.lines().size(), 40);
        QCOMPARE(run.err.count("cannot find the broker host no-such-broker.invalid"), 1); // said once, tried on
        QVERIFY2(run.err.contains("poll: 40 readings not delivered"), run.err.constData());
        // The path shows that the queue went into the STATE_DIRECTORY set by init().
        QCOMPARE(QueueLeftIn(run), statePath("mqtt.queue"));
    }

    // The numbers belong together: 8 s at a period of 50 ms are about 160 readings. The broker
    // goes after 20 rows, about 1 s, and returns after 60, about 3 s, so some 40 readings fall
    // into the outage and about 5 s are left to send them. Change one number and the others have
    // to be checked.
    void aBrokerBackDuringARunGetsEveryReadingWithinIt()
    {
        TestBroker broker;
        QVERIFY(broker.start());
        const TestSubscriber subscriber(broker.port(), "plant/line6");
        Simulator sensor({"--baud", "9600"});
        const QString log = statePath("log.csv");
        // A short drain: what the broker gets, it gets while the poll still runs, but for the last acknowledgements.
        Poller poller(On(sensor, {"poll", "--period", "50", "--duration", "8", "--drain", "2", "--format", "csv",
                                  "--output", log, "--mqtt", broker.url(), "--topic", "plant/line6"}));
        QVERIFY(WaitUntil([&] { return LogRows(log).size() >= 20; }, 20000));
        broker.stop();
        QVERIFY(WaitUntil([&] { return LogRows(log).size() >= 60; }, 20000));
        QVERIFY(broker.start()); // about 5 s before the run ends
        const Run run = poller.finish();
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // No queue named in the summary means that the readings were delivered before the drain of
        // 2 s was over.
        QVERIFY2(QueueLeftIn(run).isEmpty(), run.err.constData());
        // At least once: a reading on the wire as the broker went is sent again.
        const auto received = [&subscriber] {
            // A reading sent twice makes two equal rows, and removeDuplicates() keeps the first:
            // A, B, B, C becomes A, B, C. The order can still be compared with the log.
            QStringList rows = RowsOf(subscriber.payloadsOn("plant/line6/1/reading"));
            rows.removeDuplicates();
            return rows;
        };
        // The subscriber also lost its connection and tries again at intervals of a second, so its
        // list may fill up only after the poller has ended.
        QTRY_COMPARE_WITH_TIMEOUT(received(), LogRows(log), 20000);
    }

    void whatARunLeavesQueuedIsSentBeforeItExits_data()
    {
        QTest::addColumn<bool>("signalled"); // ended by SIGTERM, else by --count
        QTest::newRow("count") << false;
        QTest::newRow("SIGTERM") << true;
    }

    void whatARunLeavesQueuedIsSentBeforeItExits()
    {
        QFETCH(bool, signalled);
        TestBroker broker;
        QVERIFY(broker.start());
        const TestSubscriber subscriber(broker.port(), "plant/line7");
        // Stopped before the poller starts, so that all the readings taken until the restart have
        // to go through the queue.
        broker.stop();
        Simulator sensor({"--baud", "9600"});
        const QString log = statePath("log.csv");
        // 1000 readings would take 50 s, so in that row it is the signal that ends the run. In the
        // other row --count ends it at 20, the number waited for below.
        Poller poller(On(sensor, {"poll", "--period", "50", "--count", signalled ? "1000" : "20", "--format", "csv",
                                  "--output", log, "--mqtt", broker.url(), "--topic", "plant/line7"}));
        QVERIFY(WaitUntil([&] { return LogRows(log).size() >= 20; }, 20000));
        if (signalled)
            poller.signal(SIGTERM);
        // The poller is now in its drain, with at least 20 readings queued; it must notice by
        // itself that the broker is back.
        QVERIFY(broker.start()); // back only once the run is over
        const Run run = poller.finish();
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(QueueLeftIn(run).isEmpty(), run.err.constData());
        QCOMPARE(QFileInfo(statePath("mqtt.queue")).size(), 0);
        // Read after the end, as a signalled run may have logged more than the 20 rows waited for.
        const QStringList rows = LogRows(log);
        QVERIFY(subscriber.waitForPayloads("plant/line7/1/reading", rows.size()));
        QCOMPARE(RowsOf(subscriber.payloadsOn("plant/line7/1/reading")), rows);
    }

    void aSecondStopSignalCutsTheDrainShort()
    {
        TestBroker broker; // never started
        Simulator sensor({"--baud", "9600"});
        const QString log = statePath("log.csv");
        // There is no --count, so the first signal has to end the polling. The drain of an hour is
        // far longer than the 60 s finish() waits, so the run ends in time only if the second
        // signal cuts it short.
        Poller poller(On(sensor, {"poll", "--period", "50", "--drain", "3600", "--format", "csv", "--output", log,
                                  "--mqtt", broker.url()}));
        QVERIFY(WaitUntil([&] { return LogRows(log).size() >= 5; }, 20000));
        poller.signal(SIGTERM);
        // Signals in quick succession could both arrive before the drain begins, and the test
        // would then show something else.
        QTest::qWait(1000); // into the drain
        poller.signal(SIGTERM);
        const Run run = poller.finish();
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // Cutting the drain short must not lose readings: they stay in the queue, and the summary
        // says where.
        QCOMPARE(QueueLeftIn(run), statePath("mqtt.queue"));
    }

    void withoutADrainTheSummarySaysWhereTheReadingsWait()
    {
        TestBroker broker; // never started
        Simulator sensor({"--baud", "9600"});
        const Run run = Luxctl(On(sensor, {"poll", "--period", "50", "--count", "5", "--drain", "0", "--mqtt",
                                           broker.url()}));
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QByteArray summary = "poll: 5 readings not delivered to the broker wait in "
                                   + statePath("mqtt.queue").toUtf8()
                                   + "; the next run with the same queue sends them.\n";
        // endsWith() makes the summary the last thing on stderr, while messages about the
        // unreachable broker may come before it.
        QVERIFY2(run.err.endsWith(summary), run.err.constData());
    }

    // The pollers run at the same time against one broker and are given no topic or queue. Their
    // settings files differ only in name and port, and that has to be enough to keep the queues
    // apart.
    void twoPollersWithTheirOwnSettingsKeepTheirOwnQueues()
    {
        // In the other tests this variable puts the queue at mqtt.queue in the directory it names,
        // which would be one file for both pollers. init() sets it again for the next test.
        qunsetenv("STATE_DIRECTORY");
        qputenv("XDG_STATE_HOME", QFile::encodeName(state_));
        TestBroker broker; // never started: both queue everything
        Simulator first({"--baud", "9600"});
        Simulator second({"--baud", "9600"});
        // The file is closed as config goes out of scope on return, so it is complete on disk
        // before the Poller that receives its path starts luxctl.
        const auto settings = [&](const QString& name, const Simulator& sensor) {
            QFile config(statePath(name));
            if (config.open(QIODevice::WriteOnly))
                config.write(QStringLiteral("port = %1\nbaud = 9600\nperiod = 50\nbroker = %2\ndrain = 0\n")
                                 .arg(sensor.device(), broker.url())
                                 .toUtf8());
            return config.fileName();
        };
        Poller one({"poll", "--config", settings("line-a.conf", first), "--count", "10"});
        Poller other({"poll", "--config", settings("line-b.conf", second), "--count", "10"});
        // Both were started above, so waiting for one after the other does not keep them from
        // running side by side.
        const Run runOne = one.finish();
        const Run runOther = other.finish();
        // Unset before the checks, since a failed one would return and leave it set for the tests
        // that follow.
        qunsetenv("XDG_STATE_HOME");
        QVERIFY2(runOne.exitCode == 0, runOne.err.constData());
        QVERIFY2(runOther.exitCode == 0, runOther.err.constData());
        const QString queueOne = QueueLeftIn(runOne);
        const QString queueOther = QueueLeftIn(runOther);
        // Only the beginning is fixed: the name of line-a.conf without its ending, then a hyphen.
        // What follows is left open here, so it may change without breaking the test.
        QVERIFY2(queueOne.startsWith(statePath("luxctl/line-a-")), qPrintable(queueOne));
        QVERIFY2(queueOther.startsWith(statePath("luxctl/line-b-")), qPrintable(queueOther));
        // Ten from each: had the two shared a queue, one summary could count the readings of the
        // other as well.
        QVERIFY(runOne.err.contains("poll: 10 readings not delivered"));
        QVERIFY(runOther.err.contains("poll: 10 readings not delivered"));
    }
};

// Runs the slots with a QCoreApplication, whose event loop the waits above need.
QTEST_GUILESS_MAIN(TestLuxctlMqtt)
#include "test_luxctl_mqtt.moc"
