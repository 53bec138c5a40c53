/*
 * Turns a settings file into command-line arguments, and picks the file that holds the unsent
 * readings. ArgumentsWithConfig finds the path, ReadPollConfig reads the text and
 * PollConfigArguments checks it against kSettings, stopping at the first bad line. An error gains
 * its line number first and the path after that. Apart from yes or no for a flag, values are
 * passed on unchecked.
 */
#include "luxctl/mqtt/poll_config.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <utility>

namespace {

// Setting in the file -> the option of `luxctl poll`. A flag's setting takes
// "yes" or "no".
struct Setting {
    const char* name;
    const char* option;
    bool flag = false;
};
// The count must match the rows: with too few rows the remaining entries would have null names,
// and with too many the table would not compile.
constexpr std::array<Setting, 16> kSettings{{
    {"port", "--port"},
    {"baud", "--baud"},
    {"station", "--station"},
    {"period", "--period"},
    {"timeout", "--timeout"},
    {"log", "--output"},
    {"format", "--format"},
    {"broker", "--mqtt"},
    {"ca-file", "--ca-file"},
    {"topic", "--topic"},
    {"qos", "--qos"},
    {"client-id", "--client-id"},
    {"drain", "--drain"},
    {"metrics", "--metrics"},
    {"ha-discovery", "--ha-discovery", true},
    {"ha-prefix", "--ha-prefix"},
}};

// The match is exact, case included. The pointer leads into the constant table, so it stays valid.
const Setting* SettingNamed(const QString& name)
{
    for (const Setting& setting : kSettings)
        if (name == QLatin1String(setting.name))
            return &setting;
    return nullptr;
}

// A readable name for the owner's queue, safe as a file name, and a hash of
// what it stands for, so that names the readable part makes alike (two
// poll-line1.conf in different folders, "plant/line1" and "plant_line1")
// still differ.
QString QueueName(const QueueOwner& owner)
{
    const QFileInfo config(owner.configFile);
    const bool byConfig = !owner.configFile.isEmpty();
    const QString readable = byConfig ? config.completeBaseName() : owner.port + u'-' + owner.topic;
    // The line end between port and topic keeps pairs apart that a dash would merge: "a-b" with
    // "c" and "a" with "b-c" read alike but hash differently.
    const QString identity = byConfig ? config.absoluteFilePath() : owner.port + u'\n' + owner.topic;
    static const QRegularExpression kUnsafe(QStringLiteral("[^A-Za-z0-9._-]+"));
    static const QRegularExpression kUnsafeStart(QStringLiteral("^[._-]+"));
    constexpr int kReadableAtMost = 64;
    // Port "/dev/ttyUSB0" with topic "plant/line1" becomes "dev_ttyUSB0-plant_line1": each slash
    // turns into an underscore, and the leading one is removed.
    const QString safe =
        QString(readable).replace(kUnsafe, QStringLiteral("_")).remove(kUnsafeStart).left(kReadableAtMost);
    // A change to the identity or the hash gives an existing poller a new queue file, and the
    // readings in its old one are no longer found.
    const QByteArray hash = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return safe + u'-' + QString::fromLatin1(hash);
}

} // namespace

std::optional<QStringList> PollConfigArguments(const QString& text, QString* error)
{
    QStringList arguments;
    QStringList seen;
    const QStringList lines = text.split(u'\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString line = lines[index].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Only the first equals sign splits, so "topic = a=b" sets "a=b". Without one, left() and
        // mid() both return the whole line, and the test of `equals` below refuses it.
        const qsizetype equals = line.indexOf(u'=');
        const QString name = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Blank lines and comments are counted as well, so the number is the one an editor shows.
        const QString where = QStringLiteral("line %1: ").arg(index + 1);
        if (equals < 0 || name.isEmpty() || value.isEmpty()) {
            *error = where + QStringLiteral("expected \"name = value\", found \"%1\"; write one setting a line as "
                                                   "name = value (see luxctl-poll.conf(5)).")
                                        .arg(line);
            return std::nullopt;
        }
        const Setting* setting = SettingNamed(name);
        if (!setting) {
            QStringList known;
            for (const Setting& each : kSettings)
                known << QLatin1String(each.name);
            *error = where
                     + QStringLiteral("unknown setting \"%1\"; the settings are %2.").arg(name, known.join(u", "));
            return std::nullopt;
        }
        if (seen.contains(name)) {
            *error = where + QStringLiteral("\"%1\" is set a second time; keep one of the two.").arg(name);
            return std::nullopt;
        }
        // Names are remembered, not arguments, so that a flag set to "no", which adds no argument,
        // still counts as set.
        seen << name;
        if (!setting->flag) {
            // The value stays one argument even with blanks in it, since no shell splits it.
            arguments << QLatin1String(setting->option) << value;
            continue;
        }
        if (value != u"yes" && value != u"no") {
            *error = where + QStringLiteral("\"%1\" takes yes or no, not \"%2\".").arg(name, value);
            return std::nullopt;
        }
        if (value == u"yes")
            arguments << QLatin1String(setting->option);
    }
    return arguments;
}

std::optional<QStringList> ReadPollConfig(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read the settings file %1 (%2); check its name and that you may read it.")
                     .arg(path, file.errorString());
        return std::nullopt;
    }
    QString lineError;
    auto arguments = PollConfigArguments(QString::fromUtf8(file.readAll()), &lineError);
    if (!arguments)
        *error = path + QStringLiteral(", ") + lineError;
    return arguments;
}

std::optional<QStringList> ArgumentsWithConfig(const QStringList& arguments, QString* error)
{
    static const QString kOption = QStringLiteral("--config");
    QString path;
    // Both "--config FILE" and "--config=FILE" are understood, and the first path that is not
    // empty wins. A last "--config" without a value finds no path, and the arguments go back
    // unchanged.
    for (qsizetype index = 0; index < arguments.size() && path.isEmpty(); ++index) {
        if (arguments[index] == kOption && index + 1 < arguments.size())
            path = arguments[index + 1];
        else if (arguments[index].startsWith(kOption + u'='))
            path = arguments[index].mid(kOption.size() + 1);
    }
    if (path.isEmpty())
        return arguments;
    auto settings = ReadPollConfig(path, error);
    if (!settings)
        return std::nullopt;
    // The file's settings come first because QCommandLineParser::value() returns the last value
    // given: "period = 5" in the file and "--period 2" on the command line yield 2.
    return *settings + arguments;
}

QString QueueFileFor(const QueueOwner& owner, const QProcessEnvironment& environment)
{
    // The service manager may give several directories, colon-separated.
    const QString stateDirectory = environment.value(QStringLiteral("STATE_DIRECTORY")).section(u':', 0, 0);
    // The name is fixed here and the owner plays no part, so one state directory holds one queue.
    if (!stateDirectory.isEmpty())
        return QDir(stateDirectory).filePath(QStringLiteral("mqtt.queue"));
    // A log "/var/log/lux.csv" puts its queue at "/var/log/lux.csv.mqtt-queue".
    if (!owner.logFile.isEmpty())
        return owner.logFile + QStringLiteral(".mqtt-queue");
    QString userState = environment.value(QStringLiteral("XDG_STATE_HOME"));
    if (userState.isEmpty())
        userState = environment.value(QStringLiteral("HOME")) + QStringLiteral("/.local/state");
    // A settings file "poll-line1.conf" gives "luxctl/poll-line1-" followed by eight hex digits
    // and ".mqtt-queue".
    return QDir(userState).filePath(QStringLiteral("luxctl/%1.mqtt-queue").arg(QueueName(owner)));
}
