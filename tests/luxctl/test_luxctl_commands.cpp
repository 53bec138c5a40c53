// Every command of luxctl against luxsim: its output and exit code, the
// simulator's faults, and usage errors.
#include "luxctl_process.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Runs the built luxctl as a separate process and judges it by its exit code, stdout and stderr.
// Tests that need a sensor start a Simulator of their own, so nothing written to one reaches the
// next test. Within a test the simulator keeps what was written, so in parameters() and
// addressReadAndChange() the order of the runs is part of the check. Slots ending in _data fill a
// table, and Qt Test runs the slot of the same name once for each row. Throughout, exit code 1
// stands for a bad or refusing reply, 2 for unusable arguments or settings, 3 for a port that
// cannot be used and 4 for silence.
class TestLuxctlCommands : public QObject {
    Q_OBJECT

private slots:
    // Rows for usage(). Numeric limits are mostly probed one step outside, such as 49 for a least
    // period of 50 or 248 for a last station of 247. Most rows give no --port, and the sentence
    // expected is still the one about the bad argument.
    void usage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error"); // a piece of the sentence on stderr
        QTest::newRow("no command") << QStringList{} << 2 << "no command given";
        QTest::newRow("unknown command") << QStringList{"frob"} << 2 << "'frob' is not a luxctl command";
        QTest::newRow("unknown option") << QStringList{"read", "--frob"} << 2 << "see 'luxctl read --help'";
        QTest::newRow("station 0") << QStringList{"read", "--station", "0"} << 2 << "--station takes a whole number from 1 to 247";
        QTest::newRow("function 6") << QStringList{"read", "--function", "6"} << 2 << "--function takes";
        QTest::newRow("format xml") << QStringList{"read", "--format", "xml"} << 2 << "--format takes text, csv or json";
        QTest::newRow("period below 50") << QStringList{"poll", "--period", "49"} << 2 << "--period takes a whole number from 50";
        QTest::newRow("row 6") << QStringList{"param", "get", "6"} << 2 << "ROW takes a whole number from 1 to 5";
        // One above the hint's upper end. The hint can be overridden: parameters() writes 900 to
        // this same row with --force.
        QTest::newRow("4 mA value above its hint") << QStringList{"param", "set", "3", "801"} << 2 << "outside 650 to 800";
        QTest::newRow("scaling factor below its hint") << QStringList{"param", "set", "1", "0.1"} << 2 << "outside 0.2000 to 6.0000";
        QTest::newRow("not a number") << QStringList{"param", "set", "2", "abc"} << 2
                                      << "row 2 (offset) takes a number from 1 to 1000 (with --force -65535 to 65535), "
                                         "not 'abc'";
        // 7 lies beyond even the forced range, which ends at 6.5535, the largest 16-bit value
        // 65535 at four decimals. The sentence therefore gives both ranges, while 0.1 above only
        // misses the hint.
        QTest::newRow("too large for its row") << QStringList{"param", "set", "1", "7"} << 2
                                               << "from 0.2000 to 6.0000 (with --force -6.5535 to 6.5535), not '7'";
        QTest::newRow("unknown option named as typed") << QStringList{"read", "--bogus"} << 2
                                                       << "unknown option '--bogus'; see 'luxctl read --help'";
        // A bare number is taken as n of COMn, so 0 and 256, just outside 1 to 255, are usage
        // errors with code 2. A path that turns out to be no serial port gives 3 instead.
        QTest::newRow("port 0") << QStringList{"read", "--port", "0"} << 2 << "--port 0 names no port; a number n from 1 "
                                                                            "to 255 is COMn";
        QTest::newRow("port 256") << QStringList{"read", "--port", "256"} << 2 << "--port 256 names no port";
        QTest::newRow("a folder as the port") << QStringList{"read", "--port", "/"} << 3
                                              << "/ is not a serial port; give --port a serial device such as";
        QTest::newRow("a device that is no terminal") << QStringList{"read", "--port", "/dev/null"} << 3
                                                      << "/dev/null is not a serial port";
        // The program under test serves as a regular file sure to exist. Its path depends on the
        // build, so only the end of the sentence is compared.
        QTest::newRow("a plain file") << QStringList{"read", "--port", LUXCTL_PROGRAM} << 3 << " is not a serial port";
        QTest::newRow("new address 36") << QStringList{"addr", "set", "36"} << 2 << "from 1 to 35";
        // Ten hex digits make five bytes, one short of the six that raw_data() shows being
        // completed with a CRC.
        QTest::newRow("raw, five bytes") << QStringList{"raw", "0103000000"} << 2 << "six bytes";
        QTest::newRow("raw, not hex") << QStringList{"raw", "01", "0x"} << 2 << "pairs of hex digits";
        QTest::newRow("stations beyond 247") << QStringList{"scan", "--stations", "1-248"} << 2 << "--stations takes";
        QTest::newRow("a port that is not there") << QStringList{"read", "--port", "/dev/luxctl-none"} << 3
                                                  << "cannot open /dev/luxctl-none: no such device";
    }

    // The fragment of the sentence is not enough: stdout must stay empty, so a script never reads
    // an error as data, and stderr must hold exactly one line that starts with the program's name.
    void usage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        const Run run = Luxctl(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.startsWith("luxctl: ") && run.err.count('\n') == 1, run.err.constData());
        QVERIFY2(run.err.contains(error.toUtf8()), run.err.constData());
    }

    // Works on a copy of luxctl in a temporary folder, because luxctl looks for comm.set and the
    // COM link beside itself. One settings path then goes through four states in turn: valid, a
    // named pipe, garbage and absent.
    void theSettingsBesideLuxctlChooseItsLine()
    {
        Simulator sensor({"--baud", "9600"});
        QTemporaryDir dir;
        const QString luxctl = dir.filePath("luxctl");
        QVERIFY(QFile::copy(LUXCTL_PROGRAM, luxctl));
        // The 3 in comm.set leads to COM3 in the same folder, and this link takes it on to the
        // simulator's device.
        QVERIFY(QFile::link(sensor.device(), dir.filePath("COM3")));
        QFile settings(dir.filePath("comm.set"));
        QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write("3,9600\r\n") > 0);
        // Closing flushes the buffered line to disk; luxctl, a separate process, could otherwise
        // find the file empty.
        settings.close();
        QCOMPARE(RunProgram(luxctl, {"read"}).exitCode, 0);

        // A named pipe in its place is no settings file: it must not hold luxctl up.
        QVERIFY(settings.remove());
        // The file has to be removed first, as mkfifo fails on a name that exists. Opening a pipe
        // for reading blocks until a writer comes, and none comes here, so a plain open would
        // hang.
        QVERIFY(::mkfifo(QFile::encodeName(settings.fileName()).constData(), 0600) == 0);
        const Run run = RunProgram(luxctl, {"read"}, QProcessEnvironment::systemEnvironment(), {}, 10000);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("holds no port luxctl can read: it should be a file of one line 'port,rate'"),
                 run.err.constData());

        // So does a file of garbage: it is there, and unreadable.
        QVERIFY(settings.remove() && settings.open(QIODevice::WriteOnly) && settings.write("COM3 at 9600\r\n") > 0);
        settings.close();
        const Run garbage = RunProgram(luxctl, {"read"});
        QCOMPARE(garbage.exitCode, 2);
        QVERIFY2(garbage.err.contains("no port given, and " + settings.fileName().toUtf8() + " holds no port"),
                 garbage.err.constData());
        QVERIFY(settings.remove());
        QVERIFY2(RunProgram(luxctl, {"read"}).err.contains("no port given and no comm.set beside luxctl; give --port"),
                 garbage.err.constData());
    }

    void helpForEachCommand()
    {
        const Run program = Luxctl({"--help"});
        QCOMPARE(program.exitCode, 0);
        QVERIFY(program.out.startsWith("Usage: luxctl COMMAND"));
        QVERIFY(program.out.contains("  4  timeout"));
        for (const char* command : {"read", "poll", "param", "addr", "scan", "raw"}) {
            const Run run = Luxctl({command, "--help"});
            QCOMPARE(run.exitCode, 0);
            QVERIFY2(run.out.startsWith(QByteArray("Usage: luxctl ") + command), run.out.constData());
            QVERIFY(run.out.contains("Exit status:"));
            // The two leading spaces tie the match to an indented entry in the command list, not
            // to a mention of the word in running text.
            QVERIFY(program.out.contains(QByteArray("  ") + command));
        }
        QVERIFY(Luxctl({"addr", "--help"}).out.contains("only one sensor may be on the line"));
        // simplified() turns line breaks and runs of spaces into single spaces, so the sentence is
        // found wherever the help wraps it.
        QVERIFY(QString::fromUtf8(program.out).simplified().contains("else the link /dev/COMn, else /dev/ttyS(n-1)"));
        QCOMPARE(Luxctl({"--version"}).out, QByteArray("luxctl (luxtool) 1.0\n"));
    }

    void readInEachFormat()
    {
        Simulator sensor({"--baud", "9600"});
        const Run text = Luxctl(On(sensor, {"read", "--count", "3"}));
        QCOMPARE(text.exitCode, 0);
        QCOMPARE(text.lines().size(), 3);
        // Register 0 is the measured light, whose value is not fixed here, so only its form is
        // checked. The registers after it hold settings and are compared exactly.
        QVERIFY2(QRegularExpression("^\\d+ lux$").match(text.lines()[0]).hasMatch(), text.out.constData());
        QCOMPARE(text.lines().mid(1), (QStringList{"register 1: 10000", "register 2: 500"}));

        // Starts at register 4 and reads two, giving 4 and 5. Their values 4000 and 65535 are the
        // ones parameters() sees as rows 4 and 5.
        const Run csv = Luxctl(On(sensor, {"read", "--start", "4", "--count", "2", "--format", "csv"}));
        QCOMPARE(csv.lines(), (QStringList{"station,register,value", "1,4,4000", "1,5,65535"}));

        const Run json = Luxctl(On(sensor, {"read", "--function", "4", "--format", "json"}));
        const QJsonObject reading = QJsonDocument::fromJson(json.out).object();
        QCOMPARE(reading.value("register").toInt(), 0);
        // Output that is not JSON gives an empty object, and toInt() then returns 0, which the
        // register check above would accept. Asking for more than 0 catches that case.
        QVERIFY(reading.value("value").toInt() > 0);
    }

    void verboseShowsEveryFrame()
    {
        Simulator sensor({"--baud", "0"});
        const Run run = Luxctl(On(sensor, {"read", "--verbose"}));
        QCOMPARE(run.exitCode, 0);
        const QStringList frames = QString::fromUtf8(run.err).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(frames.size(), 2);
        // Station 01, function 03, first register 0000, count 0001, then the CRC with its low byte
        // first. These are the defaults of read.
        QCOMPARE(frames[0], QStringLiteral("> 01 03 00 00 00 01 84 0A"));
        // 02 is the number of data bytes. The four bytes after it are the register's value and the
        // CRC, both of which change with the light.
        QVERIFY(QRegularExpression("^< 01 03 02( [0-9A-F]{2}){4}$").match(frames[1]).hasMatch());
    }

    // Only silence gives exit code 4; a reply that arrives damaged or carries an exception gives
    // 1. The 200 ms in the sentences comes from the --timeout that faultsOfTheSensor() passes.
    void faultsOfTheSensor_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("no reply") << "noreply" << 4 << "no reply from station 1 within 200 ms";
        QTest::newRow("bad CRC") << "badcrc" << 1 << "is bad (bad CRC:";
        // A whole reply for one register has seven bytes. Four of them end after the first value
        // byte, which varies, so the expected text stops at 02.
        QTest::newRow("cut reply") << "short:4" << 1 << "was cut short (4 bytes within 200 ms: 01 03 02";
        QTest::newRow("exception") << "exception:4" << 1 << "answered with exception 4 (slave device failure): it could "
                                                            "not carry the request out; try again";
        QTest::newRow("exception, no such register") << "exception:2" << 1 << "exception 2 (illegal data address): it has "
                                                                              "no such register; check --start and --count";
        QTest::newRow("bytes after the reply") << "burst:3" << 1 << "is bad (";
    }

    void faultsOfTheSensor()
    {
        QFETCH(QString, fault);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        Simulator sensor({"--baud", "9600", "--fault", fault});
        const Run run = Luxctl(On(sensor, {"read", "--timeout", "200"}));
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(error.toUtf8()), run.err.constData());
    }

    // The defaults must be read before anything is written, since later runs change the same
    // simulator.
    void parameters()
    {
        Simulator sensor({"--baud", "0"});
        const Run all = Luxctl(On(sensor, {"param", "get", "all"}));
        QCOMPARE(all.exitCode, 0);
        QCOMPARE(all.lines(), (QStringList{"1 range scaling factor: 1.0000", "2 offset: 500", "3 4 mA value: 700",
                                           "4 20 mA value: 4000", "5 illuminance range: 65535"}));

        const Run scaled = Luxctl(On(sensor, {"param", "set", "1", "1.23456", "--format", "json"}));
        QCOMPARE(scaled.exitCode, 0);
        const QJsonObject written = QJsonDocument::fromJson(scaled.out).object();
        // The value has to be a JSON string: toString() gives an empty string for a number, and
        // the comparison would fail.
        QCOMPARE(written.value("written").toString(), QStringLiteral("1.2346")); // the window's rounding
        QVERIFY(written.value("stuck").toBool());
        // A new run asks the sensor again, so this shows the value was stored and not merely
        // reported.
        QCOMPARE(Luxctl(On(sensor, {"param", "get", "1"})).lines(), QStringList{"1 range scaling factor: 1.2346"});

        // How a value was stored, where it was not stored as typed.
        const QList<std::pair<QStringList, QString>> stored{
            {{"4", "--", "-1"}, "4 20 mA value: wrote 65535 (as the 16-bit two's complement of -1), read back 65535: it stuck"},
            {{"4", "4000.5"}, "4 20 mA value: wrote 4000 (4000.5 rounded), read back 4000: it stuck"},
            {{"2", "--", "-4.6"}, "2 offset: wrote 65531 (-4.6 rounded, as the 16-bit two's complement of -5), read back "
                                  "65531: it stuck"},
            {{"1", "1.2345"}, "1 range scaling factor: wrote 1.2345, read back 1.2345: it stuck"},
        };
        // The row's arguments follow --force because "--" ends the options and lets -1 pass as a
        // value. Worked through: -1 is stored as 65536 - 1 = 65535; -4.6 rounds to -5 and becomes
        // 65531; 4000.5 goes to the even 4000, not up to 4001.
        for (const auto& [arguments, line] : stored)
            QCOMPARE(Luxctl(On(sensor, {"param", "set", "--force"}) + arguments).lines(), QStringList{line});

        const Run forced = Luxctl(On(sensor, {"param", "set", "3", "900", "--force"}));
        QCOMPARE(forced.exitCode, 0);
        QCOMPARE(forced.lines(), QStringList{"3 4 mA value: wrote 900, read back 900: it stuck"});
    }

    // Takes the commands from the help text itself, so an example that stops working fails here.
    // They run in the order printed, against one simulator.
    void theParameterHelpsExamplesWork()
    {
        Simulator sensor({"--baud", "9600"});
        const QString help = QString::fromUtf8(Luxctl({"param", "--help"}).out);
        // Keeps what follows the heading up to the first blank line, one example per line.
        const QStringList examples = help.section(QStringLiteral("Examples:\n"), 1).section(QStringLiteral("\n\n"), 0, 0)
                                         .split(u'\n', Qt::SkipEmptyParts);
        // Without the heading the list would be empty, and the loop below would pass without
        // running anything.
        QVERIFY(!examples.isEmpty());
        for (const QString& example : examples) {
            // Splitting at single spaces knows no quoting, so the examples must be plain words
            // with one space between them.
            QStringList arguments = example.trimmed().split(u' ').mid(1); // without "luxctl"
            const qsizetype port = arguments.indexOf(QStringLiteral("--port"));
            // With no --port the index is -1, and the replacement below would overwrite the first
            // argument instead.
            QVERIFY2(port >= 0, qPrintable(example));
            arguments.replace(port + 1, sensor.device());
            const Run run = Luxctl(arguments);
            QVERIFY2(run.exitCode == 0, qPrintable(example + u' ' + QString::fromUtf8(run.err)));
        }
    }

    // 600 is within the row's range of 1 to 1000, so luxctl sends it and the refusal comes from
    // the sensor: exit code 1, not the 2 of a usage error.
    void parameterRefusedBySensor()
    {
        Simulator sensor({"--baud", "0", "--fault", "exception:3"});
        const Run run = Luxctl(On(sensor, {"param", "set", "2", "600"}));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("exception 3 (illegal data value)"), run.err.constData());
    }

    void addressReadAndChange()
    {
        Simulator sensor({"--baud", "0", "--address", "4"});
        QCOMPARE(Luxctl(On(sensor, {"addr", "get"})).lines(), QStringList{"station 4"});
        // --station names the address the sensor has now, 9 the one it is to take. The runs below
        // depend on this change.
        const Run changed = Luxctl(On(sensor, {"addr", "set", "9", "--station", "4"}));
        QCOMPARE(changed.exitCode, 0);
        QCOMPARE(changed.lines(), QStringList{"station 4 now answers at 9"});
        QCOMPARE(Luxctl(On(sensor, {"addr", "get", "--format", "csv"})).lines(), (QStringList{"station,baud", "9,9600"}));
        QCOMPARE(Luxctl(On(sensor, {"read", "--station", "9"})).exitCode, 0);
        // The old address must have fallen silent. The short timeout keeps the wait for a reply
        // that never comes brief.
        QCOMPARE(Luxctl(On(sensor, {"read", "--station", "4", "--timeout", "100"})).exitCode, 4);
    }

    void addressChangeNobodyAnswers()
    {
        Simulator sensor({"--baud", "0", "--address", "4"});
        const Run run = Luxctl(On(sensor, {"addr", "set", "9", "--station", "5", "--timeout", "100"}));
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.err.contains("no reply from station 5"), run.err.constData());
    }

    void raw_data()
    {
        QTest::addColumn<QStringList>("hex");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("meaning");
        QTest::newRow("six bytes, CRC appended") << QStringList{"01", "03", "00", "01", "00", "02"} << 0
                                                << "> 01 03 00 01 00 02 95 CB" << "good 10000 500";
        // The bytes may be split between arguments anywhere. These eight already end in their CRC,
        // D5 CA, so nothing is appended.
        QTest::newRow("eight bytes as given") << QStringList{"01030001", "0001D5CA"} << 0 << "> 01 03 00 01 00 01 D5 CA"
                                              << "good 10000";
        QTest::newRow("a write echoed") << QStringList{"01 06 0A 02 01 F4"} << 0 << "> 01 06 0A 02 01 F4 2B C5" << "good";
        // 00 C8 asks for register 200, which the simulator answers with an exception. The exchange
        // is still printed, but the exit code is 1.
        QTest::newRow("an exception named") << QStringList{"010300C80001"} << 1 << "> 01 03 00 C8 00 01"
                                            << "exception 2 (illegal data address)";
    }

    // Even an exception yields three lines on stdout: the frame sent, the frame received and its
    // meaning. Comparing only the beginnings lets a row leave out a CRC or further text.
    void raw()
    {
        QFETCH(QStringList, hex);
        QFETCH(int, exitCode);
        QFETCH(QString, sent);
        QFETCH(QString, meaning);
        Simulator sensor({"--baud", "0"});
        const Run run = Luxctl(On(sensor, QStringList{"raw"} + hex));
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.lines().size(), 3);
        QVERIFY2(run.lines()[0].startsWith(sent), run.out.constData());
        QVERIFY(run.lines()[1].startsWith("< "));
        QVERIFY2(run.lines()[2].startsWith(meaning), run.out.constData());
    }
};

// The tests need an event loop but no display, so this main creates a QCoreApplication. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLuxctlCommands)
#include "test_luxctl_commands.moc"
