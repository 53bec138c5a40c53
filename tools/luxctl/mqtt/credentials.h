#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

// The broker login, taken from the environment and never from the command
// line, so that it does not show in the process list:
//   LUXCTL_MQTT_USER           the user name
//   LUXCTL_MQTT_PASSWORD       the password, or
//   LUXCTL_MQTT_PASSWORD_FILE  a file whose first line is the password.
struct Credentials {
    QString user;     // empty: no login
    QString password;
};

inline constexpr char kUserVariable[] = "LUXCTL_MQTT_USER";
inline constexpr char kPasswordVariable[] = "LUXCTL_MQTT_PASSWORD";
inline constexpr char kPasswordFileVariable[] = "LUXCTL_MQTT_PASSWORD_FILE";

// nullopt with *error set when the password file cannot be read.
std::optional<Credentials> CredentialsFrom(const QProcessEnvironment& environment, QString* error);
