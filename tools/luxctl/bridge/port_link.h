#pragma once

#include <QString>

// The name a bridge gives its pseudo-terminal, such as COM5 beside the
// programs: a symbolic link to the terminal's serial side, removed again when
// the bridge ends. The bridge never takes a name that is in use: only a
// stale link, one to a pseudo-terminal that no longer exists (left by a
// bridge or simulator that did not end in order), is replaced.
class PortLink {
public:
    // Makes `path` a link to `terminal`. Throws Failure (kPortFailure) when
    // something else is at `path` or the link cannot be made.
    PortLink(QString path, QString terminal);
    ~PortLink();
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    const QString& path() const { return path_; }
    // The terminal a stale link pointed to before it was replaced; empty
    // when the name was free.
    const QString& replacedTarget() const { return replacedTarget_; }

private:
    QString path_;
    QString terminal_;
    QString replacedTarget_;
};
