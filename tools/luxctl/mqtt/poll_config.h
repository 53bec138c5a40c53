#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// The settings file of one poller, as the service reads it from
// /etc/luxtool/poll-<line>.conf and `luxctl poll --config FILE` takes it:
//
//   # a comment
//   port = /dev/ttyUSB0
//   broker = mqtt://localhost:1883
//
// Each setting becomes the poll option it stands for ("broker" is --mqtt,
// "log" is --output), placed before the options of the command line so that
// those win. nullopt with *error naming the line when a line is not
// "name = value", names no known setting, or repeats one.
std::optional<QStringList> PollConfigArguments(const QString& text, QString* error);

// The same read from a file; *error also when the file cannot be read.
std::optional<QStringList> ReadPollConfig(const QString& path, QString* error);

// A command line with "--config FILE" (or "--config=FILE") in it: the
// settings of FILE first, then the command line as it is (--config stays,
// since the settings file names the queue). Without it the command line as
// it is.
std::optional<QStringList> ArgumentsWithConfig(const QStringList& arguments, QString* error);

// Whose queue of readings it is, for the name of its file.
struct QueueOwner {
    QString logFile;    // the poll's --output
    QString configFile; // the poll's --config
    QString port;       // the poll's line, and the prefix of its topics
    QString topic;
};

// Where the readings not yet delivered to the broker wait: the state
// directory the service manager gives ($STATE_DIRECTORY), else beside the
// log, else in the user's state directory, one file for each settings file
// (or, without one, for each port and topic) so that two pollers never take
// each other's queue.
QString QueueFileFor(const QueueOwner& owner, const QProcessEnvironment& environment);
