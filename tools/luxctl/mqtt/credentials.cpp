/*
 * Builds the broker login from the process environment, falling back to the first line of a
 * password file when no password is given directly.
 */
#include "luxctl/mqtt/credentials.h"

#include <QFile>

std::optional<Credentials> CredentialsFrom(const QProcessEnvironment& environment, QString* error)
{
    Credentials credentials{environment.value(kUserVariable), environment.value(kPasswordVariable)};
    const QString passwordFile = environment.value(kPasswordFileVariable);
    // The file is opened only when the password variable is unset or empty, so a password given
    // directly wins.
    if (credentials.password.isEmpty() && !passwordFile.isEmpty()) {
        QFile file(passwordFile);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            *error = QStringLiteral("cannot read the broker password from %1 (%2): check %3.")
                         .arg(passwordFile, file.errorString(), QLatin1String(kPasswordFileVariable));
            return std::nullopt;
        }
        // Only the line end goes: blanks may belong to the password.
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // An empty file leaves the password empty and is no error.
        credentials.password = QString::fromUtf8(line);
    }
    return credentials;
}
