/*
 * Runs luxsim's command-line parser in-process on lists of arguments and checks what it makes of
 * them. ParseOptions returns a variant, either the filled-in Options or an error text, and the
 * tests tell success from refusal by which alternative it holds. Defaults and a full command line
 * are checked field by field, refusals only by their kind. The listen URL goes through the same
 * parser, while the fallback baud rate comes from a separate function that is given the contents
 * of a settings file.
 */
#include "luxsim/options.h"

#include <QStringList>
#include <QTest>

#include <string>
#include <vector>

using luxsim::FaultKind;
using luxsim::Options;

namespace {

// Converts Qt strings to the string views ParseOptions takes. The views point into `texts`, so
// they are made only after the last push_back, which could move the strings, and they are dead
// once this returns.
std::variant<Options, std::string> Parse(const QStringList& arguments)
{
    std::vector<std::string> texts;
    for (const QString& argument : arguments)
        texts.push_back(argument.toStdString());
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    return luxsim::ParseOptions(views);
}

} // namespace

class TestOptions : public QObject {
    Q_OBJECT

private slots:
    void defaults()
    {
        // std::get throws if the parser returned an error, which fails the test.
        const Options options = std::get<Options>(Parse({}));
        QCOMPARE(options.addresses, std::vector<int>{1});
        // Unset is kept apart from 0, which everyOption shows to be a value of its own.
        QCOMPARE(options.baud, std::nullopt);
        QCOMPARE(options.latencyMs, 0);
        QVERIFY(options.faults.faults.empty());
        QCOMPARE(options.faults.every, 1);
        QVERIFY(options.link.empty() && options.requestLog.empty() && !options.verbose && !options.help);
    }

    void everyOption()
    {
        // Mixes the two spellings, "--name value" and "--name=value". --listen is absent because
        // it is refused together with --link.
        const auto parsed = Parse({"--address", "35", "--address=7", "--seed=42", "--link", "ports/COM3", "--baud", "0",
                                   "--latency=16", "--fault", "noreply", "--fault=delay:5", "--fault-every", "3",
                                   "--log-requests", "requests.log", "--verbose", "--help"});
        const auto* options = std::get_if<Options>(&parsed);
        // The conditional is needed: std::get<std::string> would throw when parsing succeeded.
        QVERIFY2(options, options ? "" : std::get<std::string>(parsed).c_str());
        QCOMPARE(options->addresses, (std::vector<int>{35, 7})); // a sensor for each
        QCOMPARE(options->seed, 42u);
        QCOMPARE(options->link, std::string("ports/COM3"));
        QCOMPARE(options->baud, std::optional(0));
        QCOMPARE(options->latencyMs, 16);
        QCOMPARE(options->faults.faults.size(), std::size_t{2});
        QCOMPARE(options->faults.faults[0].kind, FaultKind::NoReply);
        QCOMPARE(options->faults.faults[1].kind, FaultKind::Delay);
        QCOMPARE(options->faults.faults[1].argument, 5);
        QCOMPARE(options->faults.every, 3);
        QCOMPARE(options->requestLog, std::string("requests.log"));
        QVERIFY(options->verbose && options->help);
    }

    void errors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("address 0") << QStringList{"--address", "0"};
        // Just past 247, the highest station address in Modbus.
        QTest::newRow("address 248") << QStringList{"--address", "248"};
        QTest::newRow("value missing at the end") << QStringList{"--address"};
        QTest::newRow("negative baud") << QStringList{"--baud", "-1"};
        // Digits followed by other text are refused as a whole, not read as 16.
        QTest::newRow("latency not a number") << QStringList{"--latency", "16ms"};
        QTest::newRow("unknown fault") << QStringList{"--fault", "bogus"};
        QTest::newRow("fault-every 0") << QStringList{"--fault-every", "0"};
        QTest::newRow("empty link") << QStringList{"--link="};
        QTest::newRow("flag with a value") << QStringList{"--verbose=1"};
        QTest::newRow("unknown option") << QStringList{"--adress", "2"};
        QTest::newRow("stray word") << QStringList{"COM1"};
        // Each option is valid by itself, and listenAddress accepts port 0; only the pair is
        // refused.
        QTest::newRow("a link with --listen") << QStringList{"--listen", "tcp://127.0.0.1:0", "--link", "COM1"};
        QTest::newRow("listen-any with a value") << QStringList{"--listen-any=1"};
    }

    void errors()
    {
        QFETCH(QStringList, arguments);
        QVERIFY(std::holds_alternative<std::string>(Parse(arguments)));
    }

    void listenAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("modbusTcp");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("RTU over TCP") << "tcp://127.0.0.1:5020" << true << false << "127.0.0.1" << 5020;
        QTest::newRow("a free port") << "tcp://localhost:0" << true << false << "localhost" << 0;
        // Without a port, modbus-tcp falls back to 502, whereas plain tcp is refused further down.
        QTest::newRow("Modbus TCP's port") << "modbus-tcp://127.0.0.1" << true << true << "127.0.0.1" << 502;
        // The brackets only separate the address from the port and are not part of the host.
        QTest::newRow("IPv6") << "modbus-tcp://[::1]:1502" << true << true << "::1" << 1502;
        QTest::newRow("IPv6, port 502") << "modbus-tcp://[::1]" << true << true << "::1" << 502;
        QTest::newRow("tcp needs a port") << "tcp://127.0.0.1" << false << false << "" << 0;
        QTest::newRow("port above 65535") << "tcp://127.0.0.1:65536" << false << false << "" << 0;
        QTest::newRow("empty port") << "tcp://127.0.0.1:" << false << false << "" << 0;
        QTest::newRow("no host") << "tcp://:5020" << false << false << "" << 0;
        // Without brackets the last colon could belong to the address as well as to the port.
        QTest::newRow("IPv6 without brackets") << "tcp://::1:5020" << false << false << "" << 0;
        QTest::newRow("a path") << "tcp://127.0.0.1:5020/x" << false << false << "" << 0;
        QTest::newRow("another scheme") << "rfc2217://127.0.0.1:5020" << false << false << "" << 0;
    }

    void listenAddress()
    {
        QFETCH(QString, url);
        QFETCH(bool, valid);
        const auto parsed = Parse({"--listen", url});
        QCOMPARE(std::holds_alternative<Options>(parsed), valid);
        // A refused URL leaves no address to look at, so the remaining columns of those rows are
        // just fillers.
        if (!valid)
            return;
        const luxsim::ListenAddress& address = *std::get<Options>(parsed).listen;
        // QTEST finds the expected value by column name and needs the same type on both sides:
        // hence the bool, the conversion to QString, and a port that is an int.
        QTEST(address.wire == luxsim::ListenAddress::Wire::ModbusTcp, "modbusTcp");
        QTEST(QString::fromStdString(address.host), "host");
        QTEST(address.port, "port");
    }

    void defaultBaud_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<int>("baud");
        QTest::newRow("no settings file") << false << "" << 9600;
        QTest::newRow("stored rate") << true << "3,19200\r\n" << 19200;
        // A stored 0 counts as no rate here, although --baud accepts 0.
        QTest::newRow("stored 0") << true << "3,0\r\n" << 9600;
        QTest::newRow("empty file") << true << "" << 9600;
        QTest::newRow("not numbers") << true << "COM3 at 4800" << 9600;
    }

    void defaultBaud()
    {
        QFETCH(bool, fileExists);
        QFETCH(QString, contents);
        QFETCH(int, baud);
        const std::string text = contents.toStdString();
        // nullopt stands for a missing file and an empty view for an empty one. The view points
        // into `text`, which therefore has to be a named variable that outlives the call.
        QCOMPARE(luxsim::DefaultBaud(fileExists ? std::optional<std::string_view>(text) : std::nullopt), baud);
    }
};

QTEST_APPLESS_MAIN(TestOptions)
#include "test_options.moc"
