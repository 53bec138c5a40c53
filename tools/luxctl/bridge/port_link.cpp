/*
 * Claims a name in the file system as a symbolic link to a terminal for the lifetime of one
 * object. The constructor links directly when the name is free, swaps out a stale link, and throws
 * for anything else that holds the name. The destructor compares the link with terminal_ before it
 * removes it, so path_ and terminal_ must stay as the constructor stored them.
 */
#include "luxctl/bridge/port_link.h"

#include "luxctl/failure.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Encoded(const QString& path) { return QFile::encodeName(path); }

QString ErrorText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// A link to a pseudo-terminal's serial side that has gone away.
bool IsStale(const QString& target)
{
    struct stat status {};
    // Only ENOENT counts as gone: a target that cannot be examined for another reason, such as a
    // denied permission, is treated as in use.
    return target.startsWith(QLatin1String("/dev/pts/")) && lstat(Encoded(target).constData(), &status) != 0
           && errno == ENOENT;
}

[[noreturn]] void CannotMake(const QString& path, int error)
{
    throw Failure{kPortFailure, QStringLiteral("cannot make the link %1: %2; give a path in a folder you may write "
                                               "to, or run the bridge as a user who may write in %3.")
                                    .arg(path, ErrorText(error), QFileInfo(path).absolutePath())};
}

} // namespace

PortLink::PortLink(QString path, QString terminal) : path_(std::move(path)), terminal_(std::move(terminal))
{
    const QByteArray name = Encoded(path_);
    struct stat existing {};
    if (lstat(name.constData(), &existing) != 0) {
        // symlink does not overwrite, so a name taken since the lstat above ends in a Failure and
        // the other's link survives.
        if (symlink(Encoded(terminal_).constData(), name.constData()) != 0)
            CannotMake(path_, errno);
        return;
    }
    const QString target = S_ISLNK(existing.st_mode) ? QFile::symLinkTarget(path_) : QString();
    if (!S_ISLNK(existing.st_mode) || !IsStale(target)) {
        const QString what = S_ISLNK(existing.st_mode) ? QStringLiteral("a link to %1").arg(target)
                                                       : QStringLiteral("not a link");
        throw Failure{kPortFailure, QStringLiteral("%1 is in use (%2); remove it if nothing needs it, or give the "
                                                   "bridge another name.")
                                        .arg(path_, what)};
    }
    // The stale link is replaced in one step, so that the name never points
    // nowhere.
    const QByteArray temporary = name + ".luxctl-" + QByteArray::number(getpid());
    // A leftover under this name, from an earlier process with the same id, would make symlink
    // fail with EEXIST. The temporary link lies in the same folder as the final one because rename
    // cannot cross file systems.
    unlink(temporary.constData());
    if (symlink(Encoded(terminal_).constData(), temporary.constData()) != 0)
        CannotMake(path_, errno);
    if (rename(temporary.constData(), name.constData()) != 0) {
        // unlink may overwrite errno, so the reason rename failed is kept before cleaning up.
        const int error = errno;
        unlink(temporary.constData());
        CannotMake(path_, error);
    }
    replacedTarget_ = target;
}

PortLink::~PortLink()
{
    // Another bridge may have taken the name meanwhile: only our own goes.
    if (QFile::symLinkTarget(path_) == terminal_)
        unlink(Encoded(path_).constData());
}
