// The pure pieces of the publisher: the broker URL, the login from the
// environment, the JSON of a reading, the settings file, the queue's place.
#include "luxctl/mqtt/broker_url.h"
#include "luxctl/mqtt/credentials.h"
#include "luxctl/mqtt/mqtt_options.h"
#include "luxctl/mqtt/poll_config.h"
#include "luxctl/reading_json.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void brokerUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("tls");
        QTest::newRow("host and port") << "mqtt://broker.plant:1884" << "broker.plant" << 1884 << false;
        QTest::newRow("default port") << "mqtt://localhost" << "localhost" << 1883 << false;
        QTest::newRow("IPv6") << "mqtt://[::1]:1883" << "::1" << 1883 << false;
        QTest::newRow("TLS") << "mqtts://broker.plant:8884" << "broker.plant" << 8884 << true;
        QTest::newRow("TLS, default port") << "mqtts://broker.plant" << "broker.plant" << 8883 << true;
        QTest::newRow("no scheme") << "localhost:1883" << "" << 0 << false;
        QTest::newRow("other scheme") << "http://localhost:1883" << "" << 0 << false;
        QTest::newRow("no host") << "mqtt://:1883" << "" << 0 << false;
        QTest::newRow("port zero") << "mqtt://localhost:0" << "" << 0 << false;
        QTest::newRow("port too big") << "mqtt://localhost:65536" << "" << 0 << false;
        QTest::newRow("login in the URL") << "mqtt://user:secret@localhost" << "" << 0 << false;
        QTest::newRow("a path") << "mqtt://localhost/plant" << "" << 0 << false;
        QTest::newRow("empty") << "" << "" << 0 << false;
    }

    void brokerUrl()
    {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, tls);
        const auto url = ParseBrokerUrl(text);
        QCOMPARE(url.has_value(), !host.isEmpty());
        if (url) {
            QCOMPARE(url->host, host);
            QCOMPARE(int(url->port), port);
            QCOMPARE(url->tls, tls);
        }
    }

    void credentialsComeFromTheEnvironment()
    {
        QTemporaryFile passwordFile;
        QVERIFY(passwordFile.open());
        passwordFile.write(" from file \nsecond line\n");
        passwordFile.flush();

        QProcessEnvironment environment;
        QString error;
        QCOMPARE(CredentialsFrom(environment, &error)->user, QString()); // no login at all

        environment.insert(kUserVariable, "poller");
        environment.insert(kPasswordFileVariable, passwordFile.fileName());
        auto credentials = CredentialsFrom(environment, &error);
        QCOMPARE(credentials->user, "poller");
        QCOMPARE(credentials->password, " from file "); // the first line, blanks and all

        environment.insert(kPasswordVariable, "from variable");
        QCOMPARE(CredentialsFrom(environment, &error)->password, "from variable");

        environment.remove(kPasswordVariable);
        environment.insert(kPasswordFileVariable, passwordFile.fileName() + "-gone");
        QVERIFY(!CredentialsFrom(environment, &error));
        QVERIFY(error.contains(kPasswordFileVariable));
    }

    void readingJsonRoundTrips_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("lux"); // -1: none
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("good") << int(Reading::Status::Good) << 65535
                              << QByteArray(R"({"lux":65535,"station":7,"status":"good","time":"2026-12-31T10:54:29.123+01:00"})");
        QTest::newRow("missed") << int(Reading::Status::Missed) << -1
                                << QByteArray(R"({"station":7,"status":"missed","time":"2026-12-31T10:54:29.123+01:00"})");
    }

    void readingJsonRoundTrips()
    {
        QFETCH(int, status);
        QFETCH(int, lux);
        QFETCH(QByteArray, json);
        const QDateTime time(QDate(2026, 12, 31), QTime(10, 54, 29, 123), Qt::OffsetFromUTC, 3600);
        Reading reading{ReadingTime::from(time), 7, Reading::Status(status), std::nullopt};
        if (lux >= 0)
            reading.lux = std::uint16_t(lux);
        QCOMPARE(ReadingJson(reading), json);
        const auto back = ReadingFromJson(json);
        QVERIFY(back);
        QCOMPARE(ReadingJson(*back), json);
        QCOMPARE(back->time, ReadingTime::from(time));
    }

    void readingJsonRefusesWhatIsNoReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not json") << QByteArray("{\"lux\":");
        QTest::newRow("no time") << QByteArray(R"({"lux":1,"station":1,"status":"good"})");
        QTest::newRow("bad status") << QByteArray(R"({"lux":1,"station":1,"status":"fine","time":"2026-12-31T10:54:29.123+01:00"})");
        QTest::newRow("station 0") << QByteArray(R"({"lux":1,"station":0,"status":"good","time":"2026-12-31T10:54:29.123+01:00"})");
        QTest::newRow("lux too big") << QByteArray(R"({"lux":65536,"station":1,"status":"good","time":"2026-12-31T10:54:29.123+01:00"})");
        QTest::newRow("good without lux") << QByteArray(R"({"station":1,"status":"good","time":"2026-12-31T10:54:29.123+01:00"})");
        QTest::newRow("lux of a bad one") << QByteArray(R"({"lux":1,"station":1,"status":"bad","time":"2026-12-31T10:54:29.123+01:00"})");
        QTest::newRow("lux not a number") << QByteArray(R"({"lux":"1","station":1,"status":"good","time":"2026-12-31T10:54:29.123+01:00"})");
    }

    void readingJsonRefusesWhatIsNoReading()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!ReadingFromJson(json));
    }

    void settingsFileBecomesPollOptions()
    {
        QString error;
        const auto arguments = PollConfigArguments("# line 1 of the plant\n"
                                                   "port = /dev/ttyUSB0\n"
                                                   "\n"
                                                   "  station=12  \n"
                                                   "broker = mqtt://localhost:1883\n"
                                                   "topic = plant/line 1\n"
                                                   "log = /var/lib/luxtool/line1/readings.csv\n"
                                                   "drain = 30\n"
                                                   "metrics = 9464\n"
                                                   "ha-discovery = yes\n",
                                                   &error);
        QVERIFY2(arguments, qPrintable(error));
        QCOMPARE(*arguments, QStringList({"--port", "/dev/ttyUSB0", "--station", "12", "--mqtt",
                                          "mqtt://localhost:1883", "--topic", "plant/line 1", "--output",
                                          "/var/lib/luxtool/line1/readings.csv", "--drain", "30", "--metrics", "9464",
                                          "--ha-discovery"}));
        QCOMPARE(*PollConfigArguments("ha-discovery = no\n", &error), QStringList());
    }

    void settingsFileErrorsNameTheLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("no equals") << "port = 1\nbaud 9600\n" << "line 2: expected \"name = value\"";
        QTest::newRow("no value") << "port =\n" << "line 1: expected \"name = value\"";
        QTest::newRow("unknown") << "# x\nspeed = 9600\n" << "line 2: unknown setting \"speed\"; the settings are port,";
        QTest::newRow("twice") << "port = 1\nport = 2\n" << "line 2: \"port\" is set a second time; keep one of the two.";
        QTest::newRow("a flag not yes or no") << "ha-discovery = on\n"
                                              << "line 1: \"ha-discovery\" takes yes or no, not \"on\".";
    }

    void settingsFileErrorsNameTheLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QString got;
        QVERIFY(!PollConfigArguments(text, &got));
        QVERIFY2(got.startsWith(error), qPrintable(got));
    }

    void theSampleSettingsFileParses()
    {
        QString error;
        const auto arguments = ReadPollConfig(SAMPLE_CONF, &error);
        QVERIFY2(arguments, qPrintable(error));
        QVERIFY(arguments->contains("--mqtt"));
        QVERIFY(!ReadPollConfig(SAMPLE_CONF + QStringLiteral(".gone"), &error));
        QVERIFY(error.contains(".gone"));
    }

    void pollOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("error");
        using Outcome = MqttSetup::Outcome;
        QTest::newRow("not asked") << QStringList{} << int(Outcome::NotAsked) << "";
        QTest::newRow("ready") << QStringList{"--mqtt", "mqtt://10.0.0.5:1884", "--topic", "plant/line2", "--qos", "0",
                                              "--client-id", "line2"}
                               << int(Outcome::Ready) << "";
        QTest::newRow("qos 2") << QStringList{"--mqtt", "mqtt://localhost", "--qos", "2"} << int(Outcome::BadUsage)
                               << "--qos takes 0 or 1, not 2.";
        QTest::newRow("wildcard topic") << QStringList{"--mqtt", "mqtt://localhost", "--topic", "plant/#"}
                                        << int(Outcome::BadUsage) << "--topic takes a topic prefix";
        QTest::newRow("bad URL") << QStringList{"--mqtt", "localhost:1883"} << int(Outcome::BadBroker)
                                 << "the broker URL \"localhost:1883\" is not of the form mqtt://host:port or";
        QTest::newRow("CA file without TLS") << QStringList{"--mqtt", "mqtt://localhost", "--ca-file", SAMPLE_CONF}
                                             << int(Outcome::BadUsage) << "--ca-file is for a broker over TLS";
        QTest::newRow("CA file missing") << QStringList{"--mqtt", "mqtts://localhost", "--ca-file", "/nonexistent/ca.pem"}
                                         << int(Outcome::BadBroker) << "cannot read the CA file /nonexistent/ca.pem";
    }

    void pollOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, outcome);
        QFETCH(QString, error);
        QCommandLineParser parser;
        for (const char* name : {"mqtt", "topic", "qos", "client-id", "ca-file", "config"}) // as luxctl poll has them
            parser.addOption(QCommandLineOption(name, {}, "value"));
        parser.addOptions({QCommandLineOption("ha-discovery"), QCommandLineOption("ha-remove"),
                           QCommandLineOption("ha-prefix", {}, "value")});
        QVERIFY(parser.parse(QStringList{"luxctl"} + arguments));
        QTemporaryDir state;
        QProcessEnvironment environment;
        environment.insert("STATE_DIRECTORY", state.path());
        const MqttSetup setup = MqttSetupFrom(parser, {}, "/dev/ttyUSB0", environment);
        QCOMPARE(int(setup.outcome), outcome);
        QCOMPARE(setup.error.left(error.size()), error);
        if (setup.outcome == MqttSetup::Outcome::Ready) {
            QCOMPARE(setup.settings.broker.host, "10.0.0.5");
            QCOMPARE(setup.settings.broker.port, 1884);
            QCOMPARE(setup.settings.topic, "plant/line2");
            QCOMPARE(setup.settings.qos, 0);
            QCOMPARE(setup.settings.clientId, "line2");
            QCOMPARE(setup.settings.queueFile, state.filePath("mqtt.queue"));
        }
    }

    void configGoesBeforeTheCommandLine()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("port = /dev/ttyUSB0\nbroker = mqtt://localhost\n");
        file.flush();
        const QString path = file.fileName();
        QString error;
        const QStringList settings{"--port", "/dev/ttyUSB0", "--mqtt", "mqtt://localhost"};
        for (const QStringList& given : {QStringList{"--config", path, "--port", "/dev/ttyS1"},
                                         QStringList{"--config=" + path, "--port", "/dev/ttyS1"}})
            QCOMPARE(*ArgumentsWithConfig(given, &error), settings + given);
        QCOMPARE(*ArgumentsWithConfig({"--count", "3"}, &error), QStringList({"--count", "3"}));
        QVERIFY(!ArgumentsWithConfig({"--config", path + ".gone"}, &error));
        QVERIFY(error.contains(".gone"));
    }

    void queueFilePlace()
    {
        QProcessEnvironment environment;
        environment.insert("HOME", "/home/op");
        const QueueOwner owner{{}, {}, "/dev/ttyUSB0", "plant/line1"};
        QVERIFY(QueueFileFor(owner, environment).startsWith("/home/op/.local/state/luxctl/"));
        environment.insert("XDG_STATE_HOME", "/home/op/state");
        QVERIFY(QueueFileFor(owner, environment).startsWith("/home/op/state/luxctl/"));
        QCOMPARE(QueueFileFor({"/data/day.csv", "/etc/luxtool/poll-line1.conf", "3", "t"}, environment),
                 "/data/day.csv.mqtt-queue");
        environment.insert("STATE_DIRECTORY", "/var/lib/luxtool/line1:/var/lib/other");
        QCOMPARE(QueueFileFor({"/data/day.csv", {}, "3", "t"}, environment), "/var/lib/luxtool/line1/mqtt.queue");
    }

    // Without a log or a state directory: one queue for each settings file,
    // else for each port and topic, named safely.
    void queueFileNames_data()
    {
        QTest::addColumn<QStringList>("one"); // config, port, topic
        QTest::addColumn<QStringList>("other");
        QTest::addColumn<bool>("same");
        QTest::addColumn<QString>("readable"); // how one's name begins
        const QString here = QDir::current().absoluteFilePath("poll-line1.conf");
        QTest::newRow("settings files") << QStringList{"/etc/luxtool/poll-line1.conf", "3", "t"}
                                        << QStringList{"/etc/luxtool/poll-line2.conf", "3", "t"} << false
                                        << "poll-line1";
        QTest::newRow("one name, two folders") << QStringList{"/etc/luxtool/poll-line1.conf", "", ""}
                                               << QStringList{"/home/op/poll-line1.conf", "", ""} << false
                                               << "poll-line1";
        QTest::newRow("one file, two spellings") << QStringList{"poll-line1.conf", "", ""}
                                                 << QStringList{here, "", ""} << true << "poll-line1";
        QTest::newRow("hidden file") << QStringList{"/etc/.poll.conf", "", ""} << QStringList{"/etc/poll.conf", "", ""}
                                     << false << "poll";
        QTest::newRow("ports") << QStringList{"", "/dev/ttyUSB0", "plant/line1"}
                               << QStringList{"", "/dev/ttyUSB1", "plant/line1"} << false << "dev_ttyUSB0-plant_line1";
        QTest::newRow("topics alike once safe") << QStringList{"", "tcp://10.0.0.5:502", "plant/line1"}
                                                << QStringList{"", "tcp://10.0.0.5:502", "plant_line1"} << false
                                                << "tcp_10.0.0.5_502-plant_line1";
    }

    void queueFileNames()
    {
        QFETCH(QStringList, one);
        QFETCH(QStringList, other);
        QFETCH(bool, same);
        QFETCH(QString, readable);
        QProcessEnvironment environment;
        environment.insert("XDG_STATE_HOME", "/state");
        const QString first = QueueFileFor({{}, one[0], one[1], one[2]}, environment);
        const QString second = QueueFileFor({{}, other[0], other[1], other[2]}, environment);
        QCOMPARE(first == second, same);
        for (const QString& path : {first, second})
            QVERIFY2(QRegularExpression("^/state/luxctl/[A-Za-z0-9][A-Za-z0-9._-]*-[0-9a-f]{8}\\.mqtt-queue$")
                         .match(path)
                         .hasMatch(),
                     qPrintable(path));
        QVERIFY2(first.startsWith("/state/luxctl/" + readable + '-'), qPrintable(first));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
