// The Debian package as a user gets it: built by scripts/package, passing
// lintian, installed with dpkg into a throwaway root (so that this machine's
// own packages stay as they are), the installed programs run, upgraded over
// itself and removed. Needs root, as dpkg does.
#include "loopback.h"
#include "processes.h"
#include "pty_pair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// LUX_PROGRAMS is a string fixed at build time, with the program names separated by commas. The
// checks for links, manual pages, help and removal all loop over it, so a name added there is
// tested without a change here.
const QStringList kPrograms = QStringLiteral(LUX_PROGRAMS).split(u',');
const QStringList kIconSizes{"16", "22", "24", "32", "48", "64", "128", "256"};

// dpkg and the package's build take their time: no limit.
Run RunToEnd(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    return RunProgram(program, arguments, environment, {}, -1);
}

// Permission bits and owner as the system keeps them.
struct Mode {
    // The defaults are what ModeOf returns when stat fails. Owner -1 is not root's 0, and bits 0
    // match neither 0755 nor 0664, so a missing file fails the comparisons below.
    mode_t bits = 0;
    uid_t owner = uid_t(-1);
};

Mode ModeOf(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    // The mask drops the file type and keeps setuid, setgid and sticky, so 0100664 becomes 0664
    // while a stray setgid bit would still show up as a difference.
    return {mode_t(status.st_mode & 07777), status.st_uid};
}

// A file that cannot be opened reads as empty, the same as an empty one. Callers therefore look
// for expected content, which a missing file cannot supply.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each package named in a Depends field, alternatives included, without versions.
QStringList DependencyNames(const QByteArray& depends)
{
    // "a (>= 1), b | c" gives a, b and c. Trimming has to come before the split at the blank, as
    // the item after a comma starts with a blank and its first part would be empty.
    QStringList names;
    for (const QByteArray& item : depends.split(','))
        for (const QByteArray& alternative : item.split('|'))
            names << QString::fromUtf8(alternative.trimmed().split(' ').first());
    return names;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one root. initTestCase
// builds the package and the dpkg database, installs() fills the root, the checks read it, and the
// last two tests change the settings and then remove everything. A slot moved, or run alone, finds
// the wrong state.
class TestPackage : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    // Path of the built package, as the build script prints it.
    QString deb_;
    QStringList dependencies_;
    // Empty until initTestCase sets it; inRoot and dpkg depend on it.
    QString root_;

    // Plain concatenation, so the path must start with a slash.
    QString inRoot(const QString& path) const { return root_ + path; }

    // Installing, upgrading, removing and purging all go through here, so that none can miss
    // --root and act on this machine. Without the second option dpkg would chroot into the root to
    // run the scripts, and no shell was put there.
    Run dpkg(const QStringList& arguments) const
    {
        // Maintainer scripts run on this machine's shell, with DPKG_ROOT naming the root.
        return RunToEnd(QStringLiteral("dpkg"), QStringList{"--root=" + root_, "--force-script-chrootless"} + arguments);
    }

    // A failed comparison returns from this helper only: the test is marked as failed, but its
    // caller carries on.
    void checkSettings(const QByteArray& contents) const
    {
        const QFileInfo settings(inRoot("/opt/luxtool/comm.set"));
        QCOMPARE(ReadFile(settings.filePath()), contents);
        QCOMPARE(settings.group(), QStringLiteral("dialout"));
        QCOMPARE(ModeOf(settings.filePath()).bits, mode_t(0664));
    }

private slots:
    void initTestCase()
    {
        // Skipping here skips every test of the class, and comes before the build so that an
        // ordinary user does not wait for it.
        if (geteuid() != 0)
            QSKIP("dpkg installs packages as root only; this test runs as root (as in CI)");
        QVERIFY(work_.isValid());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("BUILD_DIR", LUX_BINARY_DIR);
        environment.insert("PACKAGE_DIR", work_.path());
        const Run built = RunToEnd(LUX_SOURCE_DIR "/scripts/package", {}, environment);
        QVERIFY2(built.exitCode == 0, built.both().constData());
        // The script's whole standard output is taken as the path, less the line end. Any other
        // text printed there would make the isFile check fail.
        deb_ = QString::fromUtf8(built.out.trimmed());
        QVERIFY2(QFileInfo(deb_).isFile(), built.both().constData());

        // A dpkg database of the throwaway root's own that knows only the
        // package's dependencies, copied from this machine's: dpkg then checks
        // them as it would here.
        root_ = work_.filePath("root");
        // root_ must be set by now. With it empty this would be the machine's own dpkg database,
        // whose status file is truncated by the open below.
        const QString admin = inRoot("/var/lib/dpkg");
        QVERIFY(QDir().mkpath(admin + "/info") && QDir().mkpath(admin + "/updates"));
        // Closed, and so flushed, when this function returns, which is before installs() first
        // lets dpkg read it.
        QFile status(admin + "/status");
        QVERIFY(status.open(QIODevice::WriteOnly));
        // Read from the package just built, so a new dependency needs no change here.
        dependencies_ = DependencyNames(RunToEnd("dpkg-deb", {"--field", deb_, "Depends"}).out);
        for (const QString& name : std::as_const(dependencies_)) {
            const Run installed = RunToEnd("dpkg-query", {"--status", name});
            if (installed.exitCode != 0)
                continue; // an alternative not taken here; dpkg tells if none is
            // Entries in the status file are separated by a blank line, hence trimming the output
            // and adding exactly two line ends.
            status.write(installed.out.trimmed() + "\n\n");
            // dpkg names the files in info/ by this form, which carries the architecture where
            // needed, as in "libc6:amd64". The format has no line end, so the output can be used
            // as it is.
            const Run listName = RunToEnd("dpkg-query", {"--show", "--showformat=${binary:Package}", name});
            QFile list(admin + "/info/" + QString::fromUtf8(listName.out) + ".list");
            // Opening creates the file and it stays empty: dpkg warns about an installed package
            // that has no file list, but accepts one that lists nothing.
            QVERIFY(list.open(QIODevice::WriteOnly));
        }
    }

    void passesLintian()
    {
        // Two passes: this one fails on errors alone and prints what else lintian says, the second
        // accepts no output at all.
        const Run lint = RunToEnd("lintian", {"--fail-on", "error", deb_});
        QVERIFY2(lint.exitCode == 0, lint.both().constData());
        qInfo("lintian: %s", lint.out.isEmpty() ? "nothing to say" : lint.out.constData());
        // Not a note either, but for what the override file explains.
        const Run pedantic = RunToEnd("lintian", {"--pedantic", "--display-info", deb_});
        // Minor tags need not change the exit code, so the output has to be empty too.
        QVERIFY2(pedantic.exitCode == 0 && pedantic.out.isEmpty(), pedantic.both().constData());
    }

    void dependsOnTheLinkedLibrariesAndACjkFont()
    {
        // dependencies_ holds alternatives side by side, so a name found here may be one choice of
        // several in the field.
        for (const char* name : {"fonts-noto-cjk", "libqt6widgets6", "libqt6serialport6", "libc6", "libmosquitto1",
                                 "libsystemd0"})
            QVERIFY2(dependencies_.contains(name), qPrintable(dependencies_.join(", ")));
    }

    void installs()
    {
        // Needs the database from initTestCase, and leaves the package installed for all the tests
        // that follow.
        const Run installed = dpkg({"--install", deb_});
        QVERIFY2(installed.exitCode == 0, installed.both().constData());
        checkSettings("1,9600\r\n");

        // Only root may change the programs that others run.
        const Mode folder = ModeOf(inRoot("/opt/luxtool"));
        QCOMPARE(folder.owner, uid_t(0));
        QCOMPARE(folder.bits, mode_t(0755));
        // The settings belong to the operator, not to the package.
        QVERIFY(!dpkg({"--listfiles", "luxtool"}).out.contains("comm.set"));
    }

    void holdsEachProgramWithItsLinkAndManualPage()
    {
        for (const QString& program : kPrograms) {
            QVERIFY2(QFileInfo(inRoot("/opt/luxtool/" + program)).isExecutable(), qPrintable(program));
            // The link is absolute and does not include the root, so following it would lead to
            // this machine's own /opt. That is why the tests start the programs by their path
            // under inRoot("/opt/luxtool") and not through /usr/bin.
            QCOMPARE(QFile::symLinkTarget(inRoot("/usr/bin/" + program)), "/opt/luxtool/" + program);
            const QString page = inRoot("/usr/share/man/man1/" + program + ".1.gz");
            // With cat as the pager man does not wait for a key. --warnings sends formatting
            // complaints to stderr, which must therefore stay empty. The lambda is called on the
            // spot to build the environment within the argument list.
            const Run shown = RunToEnd("man", {"--local-file", "--warnings", page}, [] {
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert("MANPAGER", "cat");
                return environment;
            }());
            QVERIFY2(shown.exitCode == 0 && shown.err.isEmpty() && shown.out.contains("NAME"),
                     qPrintable(page + ": " + shown.both()));
        }
    }

    // man luxctl holds what luxctl --help and each command's --help say;
    // luxctl-poll.conf(5) names every setting the poller takes.
    void theManualPagesSayWhatTheHelpSays()
    {
        // Gives the formatted page, or an empty string if man fails or warns, which the callers
        // check first. The width of 200 keeps lines from being wrapped in the middle of what is
        // searched for.
        const auto shown = [](const QString& page) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("MANPAGER", "cat");
            environment.insert("MANWIDTH", "200");
            const Run run = RunToEnd("man", {"--local-file", "--warnings", page}, environment);
            return run.exitCode == 0 && run.err.isEmpty() ? QString::fromUtf8(run.out) : QString();
        };
        const QString luxctl = inRoot("/opt/luxtool/luxctl");
        const QString page = shown(inRoot("/usr/share/man/man1/luxctl.1.gz"));
        QVERIFY(!page.isEmpty());
        // The line ends on both sides match a heading on a line of its own, not the same word in
        // running text.
        for (const char* section : {"\nCOMMANDS\n", "\nOPTIONS\n", "\nEXIT STATUS\n", "\nENVIRONMENT\n", "\nFILES\n",
                                    "\nSEE ALSO\n", "LUXCTL_MQTT_PASSWORD_FILE"})
            QVERIFY2(page.contains(section), section);
        // Takes the option that opens a help line after exactly two blanks: "  --port NAME" gives
        // "--port".
        static const QRegularExpression kOption(QStringLiteral("^  (--[a-z-]+)"), QRegularExpression::MultilineOption);
        for (const char* command : {"read", "poll", "param", "addr", "scan", "raw", "bridge", "chart"}) {
            QVERIFY2(page.contains(QStringLiteral("\n   luxctl %1\n").arg(command)), command);
            const QString help = QString::fromUtf8(RunToEnd(luxctl, {command, "--help"}).out);
            // The check goes from the help to the page: an option added to a command fails here
            // until the page names it.
            for (const QRegularExpressionMatch& option : kOption.globalMatch(help))
                QVERIFY2(page.contains(option.captured(1)), qPrintable(QStringLiteral("%1 %2").arg(command, option.captured(1))));
        }

        const QString settings = shown(inRoot("/usr/share/man/man5/luxctl-poll.conf.5.gz"));
        QVERIFY(!settings.isEmpty());
        QTemporaryDir dir;
        QFile config(dir.filePath("bad.conf"));
        // A setting that does not exist makes luxctl refuse the file and list the ones it knows,
        // so the names come from the program itself and not from a copy kept here.
        QVERIFY(config.open(QIODevice::WriteOnly) && config.write("colour = red\n") > 0);
        config.close();
        const QString refused = QString::fromUtf8(RunToEnd(luxctl, {"poll", "--config", config.fileName()}).err);
        // Keeps what follows the phrase, without the two characters that close the message, which
        // would otherwise cling to the last name.
        const QStringList names = refused.section(QStringLiteral("the settings are "), 1).chopped(2).split(QStringLiteral(", "));
        // Shows that the message was taken apart as expected, so that the loop does not pass on
        // next to nothing.
        QVERIFY2(names.size() > 10, qPrintable(refused));
        // Seven blanks are the usual indentation of a page's text; with the line end before and
        // the bracket after, a name matches only where its own entry starts.
        for (const QString& name : names)
            QVERIFY2(settings.contains(QStringLiteral("\n       %1 (").arg(name)), qPrintable(name));
    }

    void hasAMenuEntryWithIconsAndTheUdevSample()
    {
        const QString entry = inRoot("/usr/share/applications/luxtool.desktop");
        const Run valid = RunToEnd("desktop-file-validate", {entry});
        // The validator can print hints and still exit with 0, so silence is required as well.
        QVERIFY2(valid.exitCode == 0 && valid.out.isEmpty(), valid.both().constData());
        const QByteArray text = ReadFile(entry);
        // The icon's name has neither folder nor extension: the desktop finds luxtool.png in the
        // hicolor folders checked below by it.
        QVERIFY(text.contains("Categories=Utility;") && text.contains("Icon=luxtool\n"));
        QVERIFY(text.contains(QStringLiteral("Name=光照度传感器工具软件").toUtf8()));

        for (const QString& size : kIconSizes) {
            const QImageReader icon(inRoot("/usr/share/icons/hicolor/" + size + "x" + size + "/apps/luxtool.png"));
            // A missing or unreadable image has an invalid size of -1 by -1, so this comparison
            // covers existence too.
            QCOMPARE(icon.size(), QSize(size.toInt(), size.toInt()));
        }
        QVERIFY(ReadFile(inRoot("/usr/share/doc/luxtool/99-luxtool-com3.rules")).contains("SYMLINK+=\"COM3\""));
    }

    void holdsThePollerServiceAndASampleItsLuxctlAccepts()
    {
        const QByteArray unit = ReadFile(inRoot("/lib/systemd/system/luxctl-poll@.service"));
        // systemd puts the instance name in place of %i: luxctl-poll@line1 reads
        // /etc/luxtool/poll-line1.conf, which is the name the sample below bears.
        QVERIFY(unit.contains("ExecStart=/usr/bin/luxctl poll --config /etc/luxtool/poll-%i.conf\n"));
        QVERIFY(unit.contains("SupplementaryGroups=dialout\n") && unit.contains("NoNewPrivileges=yes\n"));
        // Every setting of the sample is one that luxctl poll knows.
        const QString sample = inRoot("/usr/share/doc/luxtool/examples/poll-line1.conf");
        QVERIFY(QFileInfo::exists(sample));
        // --help ends the run without polling, so no port is needed; the test relies on the
        // settings being read all the same.
        const Run read = RunToEnd(inRoot("/opt/luxtool/luxctl"), {"poll", "--config", sample, "--help"});
        QVERIFY2(read.exitCode == 0, read.both().constData());
        // So are the settings it shows commented out ("#name = value", where a comment is "# text").
        QTemporaryDir edited;
        QFile commentedOut(edited.filePath("poll-line1.conf"));
        QVERIFY(commentedOut.open(QIODevice::WriteOnly));
        // "#ha-discovery = yes" gives "ha-discovery = yes", while "# text" does not match because
        // a blank follows the sign.
        const QRegularExpression setting(QStringLiteral("^#(\\S.*)$"), QRegularExpression::MultilineOption);
        QByteArray settings;
        for (const QRegularExpressionMatch& line : setting.globalMatch(QString::fromUtf8(ReadFile(sample))))
            settings += line.captured(1).toUtf8() + '\n';
        // Without this a sample that shows no commented settings would give an empty file, and the
        // run below would prove nothing. The line end put in front lets the very first setting
        // match as well.
        for (const char* name : {"\nmetrics = ", "\nha-discovery = yes\n", "\nha-prefix = "})
            QVERIFY2(('\n' + settings).contains(name), name);
        commentedOut.write(settings);
        // Closing writes out the buffer before another process reads the file.
        commentedOut.close();
        const Run readAll =
            RunToEnd(inRoot("/opt/luxtool/luxctl"), {"poll", "--config", commentedOut.fileName(), "--help"});
        QVERIFY2(readAll.exitCode == 0, readAll.both().constData());
        // logrotate takes the sample of its settings for the logs (--debug: it only reads it).
        QTemporaryDir state;
        // A state file of its own keeps logrotate away from the one this machine uses.
        const Run rotate = RunToEnd("logrotate", {"--debug", "--state", state.filePath("status"),
                                                  inRoot("/usr/share/doc/luxtool/luxctl-poll.logrotate")});
        QVERIFY2(rotate.exitCode == 0 && !rotate.both().contains("error"), rotate.both().constData());
    }

    // A poll with --mqtt and --metrics under a service manager loads all of
    // luxctl's optional parts from its folder; here neither a broker nor a
    // sensor answers.
    void luxctlLoadsItsOptionalParts()
    {
        const PtyPair line;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Nothing listens at this path; that the variable is set is what tells luxctl of a service
        // manager.
        environment.insert("NOTIFY_SOCKET", work_.filePath("no-service-manager"));
        environment.insert("XDG_STATE_HOME", work_.filePath("state")); // the broker's queue
        const Run poll = RunToEnd(inRoot("/opt/luxtool/luxctl"),
                                  {"poll", "--port", line.slavePath(), "--count", "1", "--timeout", "50", "--mqtt",
                                   "mqtt://127.0.0.1:1", "--drain", "0", "--metrics",
                                   QString::number(FreeLoopbackPort())},
                                  environment);
        // The single request gets no answer, so one missed reading and exit code 4 are the right
        // result here: they show that the poll ran to its end with the parts in use.
        QVERIFY2(poll.exitCode == 4 && poll.err.contains("(0 good, 0 bad, 1 missed)"), poll.both().constData());
    }

    void holdsAGrafanaDashboardOfThePollersFigures()
    {
        // A missing file or broken JSON gives an empty object, which then fails on the number of
        // queries.
        const QJsonObject dashboard =
            QJsonDocument::fromJson(ReadFile(inRoot("/usr/share/doc/luxtool/luxctl-grafana-dashboard.json"))).object();
        QStringList queries;
        for (const QJsonValue panel : dashboard.value("panels").toArray())
            for (const QJsonValue target : panel.toObject().value("targets").toArray())
                queries << target.toObject().value("expr").toString();
        // Counts the queries of all panels together, so a query added to the dashboard needs a new
        // number here.
        QCOMPARE(queries.size(), 3);
        for (const char* metric : {"luxctl_illuminance_lux", "luxctl_readings_total", "luxctl_request_round_trip_seconds"})
            QVERIFY2(queries.join(u'\n').contains(QLatin1String(metric)), metric);
    }

    void holdsTheBridgeServiceAndASampleOfItsSettings()
    {
        const QByteArray unit = ReadFile(inRoot("/lib/systemd/system/luxctl-bridge@.service"));
        QVERIFY(unit.contains("EnvironmentFile=/etc/luxtool/bridge-%i.conf\n"));
        // systemd fills in ${COM} and ${URL} from the EnvironmentFile, each as one argument:
        // COM=COM5 in the sample makes it /dev/COM5.
        QVERIFY(unit.contains("ExecStart=/usr/bin/luxctl bridge /dev/${COM} ${URL}\n"));
        // The line end right after the equals sign matters: it demands an empty set, which leaves
        // the service no capabilities.
        QVERIFY(unit.contains("DeviceAllow=/dev/ptmx rw\n") && unit.contains("CapabilityBoundingSet=\n"));
        // The sample names both settings the unit uses.
        const QByteArray sample = ReadFile(inRoot("/usr/share/doc/luxtool/examples/bridge-line2.conf"));
        QVERIFY(sample.contains("\nCOM=COM5\n") && sample.contains("\nURL=tcp://"));
    }

    void theInstalledWindowComesUpAndEndsOnSigterm()
    {
        QProcess window;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        window.setProcessEnvironment(environment);
        window.start(inRoot("/opt/luxtool/luxtool"), {});
        QVERIFY2(window.waitForStarted(), qPrintable(window.errorString()));
        // Still running after two seconds is the success here. A library or plugin that cannot be
        // loaded would end the program sooner, and its stderr is then shown.
        QVERIFY2(!window.waitForFinished(2000), window.readAllStandardError().constData());

        window.terminate(); // SIGTERM to its pid
        QVERIFY(window.waitForFinished(10000));
        // A process that SIGTERM simply kills is reported as CrashExit, so this shows that the
        // program catches the signal and leaves in the regular way.
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 0);
    }

    void theInstalledToolsHelp_data()
    {
        QTest::addColumn<QString>("program");
        for (const QString& program : kPrograms)
            if (program != "luxtool") // the window takes no options
                QTest::newRow(qPrintable(program)) << program;
    }

    void theInstalledToolsHelp()
    {
        QFETCH(QString, program);
        const Run help = RunToEnd(inRoot("/opt/luxtool/" + program), {"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.toLower().startsWith("usage") && help.err.isEmpty(), help.both().constData());
    }

    void anUpgradeKeepsChangedSettings()
    {
        // Opening truncates the file in place, so group and mode stay as installed and
        // checkSettings can compare them again. The values differ from the first "1,9600", so a
        // file reset by the upgrade would be noticed.
        QFile settings(inRoot("/opt/luxtool/comm.set"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("3,19200\r\n");
        settings.close();

        // Installing the same package over itself takes dpkg's upgrade path, maintainer scripts
        // included.
        const Run upgraded = dpkg({"--install", deb_});
        QVERIFY2(upgraded.exitCode == 0, upgraded.both().constData());
        checkSettings("3,19200\r\n");
    }

    void theSettingsStayUntilPurge()
    {
        const Run removed = dpkg({"--remove", "luxtool"});
        QVERIFY2(removed.exitCode == 0, removed.both().constData());
        for (const QString& program : kPrograms)
            QVERIFY(!QFileInfo::exists(inRoot("/opt/luxtool/" + program)));
        QVERIFY(!QFileInfo::exists(inRoot("/usr/share/applications/luxtool.desktop")));
        // These are the values written by the upgrade test, which therefore has to run first.
        checkSettings("3,19200\r\n");

        const Run purged = dpkg({"--purge", "luxtool"});
        QVERIFY2(purged.exitCode == 0, purged.both().constData());
        // dpkg does not list comm.set and would leave the folder because of it, so this checks
        // that the purge clears away the settings as well.
        QVERIFY(!QFileInfo::exists(inRoot("/opt/luxtool")));
    }
};

QTEST_MAIN(TestPackage)
#include "test_package.moc"
