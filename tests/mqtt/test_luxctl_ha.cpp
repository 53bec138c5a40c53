// luxctl poll --ha-discovery and --ha-remove against a real broker, read
// back by mosquitto_sub as Home Assistant would find them: the discovery
// topic's layout, the documented keys of an MQTT sensor and their values,
// the same announcement at every start, and nothing retained once removed.
#include "luxctl_process.h"
#include "test_broker.h"

#include "loopback.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Home Assistant's documented keys of an MQTT sensor's discovery payload
// that a poller may give, and of its device block.
const QSet<QString> kSensorKeys{"name", "unique_id", "object_id", "device_class", "unit_of_measurement",
                                "state_class", "state_topic", "availability_topic", "payload_available",
                                "payload_not_available", "expire_after", "value_template", "device"};
const QSet<QString> kDeviceKeys{"identifiers", "connections", "name", "model", "manufacturer", "sw_version",
                                "hw_version", "suggested_area", "via_device", "configuration_url"};

// The retained messages under `filter` as a new subscriber gets them: topic -> payload.
QMap<QString, QByteArray> Retained(const TestBroker& broker, const QString& filter)
{
    // -v prints the topic before the payload, and -W 1 ends the program after a second. An empty
    // result therefore means that nothing retained came within that second.
    const Run run = RunProgram("mosquitto_sub", {"-h", "127.0.0.1", "-p", QString::number(broker.port()), "-t",
                                                 filter, "--retained-only", "-v", "-W", "1"});
    QMap<QString, QByteArray> messages;
    for (const QByteArray& line : run.out.split('\n')) {
        // Only the first space divides, as a JSON payload may hold more: "a/b {"x": 1}" gives the
        // topic a/b and the payload {"x": 1}. The empty piece after the last newline has no space
        // and is skipped.
        const qsizetype space = line.indexOf(' ');
        if (space > 0)
            messages.insert(QString::fromUtf8(line.left(space)), line.mid(space + 1));
    }
    return messages;
}

} // namespace

// One broker serves all the test functions, and what one of them leaves retained is still there
// for the next. Qt Test runs them in the order of their declaration, so the removal test also
// clears the stations announced by the test before it.
class TestLuxctlHa : public QObject {
    Q_OBJECT

    TestBroker broker_;
    QTemporaryDir directory_;

    // Takes two readings 100 ms apart and ends. The topic is fixed, which is why plant_line1
    // appears in the discovery topics and ids expected below.
    Run poll(const Simulator& sensor, const QStringList& options)
    {
        return Luxctl(On(sensor, QStringList{"poll", "--count", "2", "--period", "100", "--mqtt", broker_.url(),
                                             "--topic", "plant/line1", "--output", directory_.filePath("log.csv")}
                                     + options));
    }

private slots:
    // If the broker does not start, this check fails and Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(broker_.start()); }

    void theStationIsAnnouncedAsHomeAssistantDocumentsIt()
    {
        // The simulator's address has to be the station polled below, here 3.
        Simulator sensor({"--baud", "9600", "--address", "3"});
        QCOMPARE(poll(sensor, {"--station", "3", "--ha-discovery"}).exitCode, 0);
        const QMap<QString, QByteArray> announced = Retained(broker_, "homeassistant/#");
        // Comparing the whole list of keys also shows that nothing else was announced. The slash
        // of plant/line1 becomes an underscore, so the topic stays one level of the path.
        QCOMPARE(announced.keys(), QStringList{"homeassistant/sensor/plant_line1/3_illuminance/config"});
        const QJsonObject config = QJsonDocument::fromJson(announced.first()).object();
        const QJsonObject device = config.value("device").toObject();
        // This goes one way only: a key outside the set fails, while a missing one is noticed only
        // if it is checked by name below.
        for (const QString& key : config.keys())
            QVERIFY2(kSensorKeys.contains(key), qPrintable(key));
        for (const QString& key : device.keys())
            QVERIFY2(kDeviceKeys.contains(key), qPrintable(key));
        QCOMPARE(config.value("device_class").toString(), "illuminance");
        QCOMPARE(config.value("unit_of_measurement").toString(), "lx");
        QCOMPARE(config.value("state_class").toString(), "measurement");
        QCOMPARE(config.value("unique_id").toString(), "luxtool_plant_line1_3_illuminance");
        QVERIFY(!device.value("name").toString().isEmpty());
        QVERIFY(!device.value("model").toString().isEmpty());
        QCOMPARE(device.value("sw_version").toString(), "1.0");
        QCOMPARE(device.value("identifiers").toArray().size(), 1);

        // The topics it names are the ones the poller keeps retained.
        const QMap<QString, QByteArray> line = Retained(broker_, "plant/line1/#");
        // A state_topic that nobody published to gives an empty payload, which is no number
        // either, so this also proves that the topic exists.
        bool isNumber = false;
        line.value(config.value("state_topic").toString()).toUInt(&isNumber);
        QVERIFY2(isNumber, qPrintable(config.value("state_topic").toString()));
        QCOMPARE(line.value(config.value("availability_topic").toString()),
                 config.value("payload_not_available").toString().toUtf8()); // the poller has ended
        QCOMPARE(config.value("payload_available").toString(), "online");

        // A restart announces the same sensor; another station of the line is the same device.
        QCOMPARE(poll(sensor, {"--station", "3", "--ha-discovery"}).exitCode, 0);
        // The maps are compared whole: the payload has to be the same byte for byte, and no second
        // topic may have appeared.
        QCOMPARE(Retained(broker_, "homeassistant/#"), announced);
        Simulator second({"--baud", "9600", "--address", "4"});
        QCOMPARE(poll(second, {"--station", "4", "--ha-discovery"}).exitCode, 0);
        const QByteArray other = Retained(broker_, "homeassistant/#").value(
            "homeassistant/sensor/plant_line1/4_illuminance/config");
        // If station 4 had not been announced, other would be empty and so would its device, which
        // cannot equal the one whose name and model were checked above.
        QCOMPARE(QJsonDocument::fromJson(other).object().value("device").toObject(), device);
    }

    void anotherPrefixAndRemoval()
    {
        // No address and no station are given here, and the topic expected below is that of
        // station 1.
        Simulator sensor({"--baud", "9600"});
        QCOMPARE(poll(sensor, {"--ha-discovery", "--ha-prefix", "discovery/ha"}).exitCode, 0);
        QVERIFY(Retained(broker_, "discovery/ha/#").contains("discovery/ha/sensor/plant_line1/1_illuminance/config"));

        // As from a settings file with ha-discovery = yes: the removal wins.
        const Run removed = Luxctl({"poll", "--mqtt", broker_.url(), "--topic", "plant/line1", "--ha-discovery",
                                    "--ha-remove", "--ha-prefix", "discovery/ha"});
        // Neither a port nor a sensor was given, and nothing was printed: with --ha-remove the
        // command takes no readings, although --ha-discovery is there too.
        QCOMPARE(removed.exitCode, 0);
        QCOMPARE(removed.out, QByteArray());
        QVERIFY(Retained(broker_, "discovery/ha/#").isEmpty());
        // These go without --ha-prefix, so they clear the default homeassistant topics that the
        // first test left for stations 3 and 4. Run alone, this asks for the removal of what is
        // not there, which has to succeed as well.
        for (const char* station : {"3", "4"})
            QCOMPARE(Luxctl({"poll", "--mqtt", broker_.url(), "--topic", "plant/line1", "--station", station,
                             "--ha-remove"})
                         .exitCode,
                     0);
        QVERIFY(Retained(broker_, "homeassistant/#").isEmpty());
    }

    // The second column is a part of the message expected on stderr. No row uses broker_, as the
    // options themselves are what is wrong.
    void wrongUsesAreRefused_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("said");
        QTest::newRow("without a broker") << QStringList{"--ha-discovery"} << "--ha-discovery is for a broker";
        QTest::newRow("a prefix alone") << QStringList{"--mqtt", "mqtt://127.0.0.1:1", "--ha-prefix", "ha"}
                                        << "--ha-prefix goes with";
        QTest::newRow("a wildcard") << QStringList{"--mqtt", "mqtt://127.0.0.1:1", "--ha-discovery", "--ha-prefix",
                                                   "ha/#"}
                                    << "--ha-prefix takes a topic prefix";
    }

    void wrongUsesAreRefused()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, said);
        const Run run = Luxctl(QStringList{"poll", "--port", "/dev/null"} + options);
        // A broker that cannot be reached gives 2 as well (see the next test), so the status alone
        // would not show which error it was; the message does.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(said.toUtf8()), run.err.constData());
    }

    void aRemovalTheBrokerDoesNotTakeFails()
    {
        // The port is one that was found free, so no broker answers there. Without --topic,
        // --station and --ha-prefix the message has to name the default topic, with luxtool and
        // station 1 in it.
        const Run run = Luxctl({"poll", "--mqtt", QStringLiteral("mqtt://127.0.0.1:%1").arg(FreeLoopbackPort()),
                                "--ha-remove"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("did not take the removal of homeassistant/sensor/luxtool/1_illuminance/config"),
                 run.err.constData());
    }
};

// A QCoreApplication is enough for the event loop, so no display is needed. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLuxctlHa)
#include "test_luxctl_ha.moc"
