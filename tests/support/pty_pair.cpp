/*
 * Plays the far side of a serial line with a pseudo-terminal: the control opens the slave end
 * through a COMn link, and the test reads and writes the master end. Both sides run in one thread,
 * so the waiting methods keep the event loop going. The pair holds the slave open itself, which
 * keeps the master usable while no one else has the line open.
 */
#include "pty_pair.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Raw mode passes every byte as it is, with no echo, line editing or newline conversion.
void MakeRaw(int fd)
{
    termios attributes{};
    tcgetattr(fd, &attributes);
    cfmakeraw(&attributes);
    tcsetattr(fd, TCSANOW, &attributes);
}

} // namespace

PtyPair::PtyPair()
{
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    MakeRaw(master_);
    MakeRaw(slave_);
    // Without O_NONBLOCK a read on an empty line or a write to a full one would stop the only
    // thread, and the control could never catch up.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    slavePath_ = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() { hangUp(); }

bool PtyPair::link(const QString& directory, int n) const
{
    const QString path = QDir(directory).filePath(QStringLiteral("COM%1").arg(n));
    // A link can't be made over an existing name, so an earlier pair's link goes first.
    QFile::remove(path);
    return QFile::link(slavePath_, path);
}

void PtyPair::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    const QDeadlineTimer deadline(5000);
    while (done < bytes.size() && isOpen() && !deadline.hasExpired()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5); // let the reader drain the line
    }
}

QByteArray PtyPair::readAvailable()
{
    QByteArray bytes;
    char buffer[4096];
    ssize_t n = 0;
    while (isOpen() && (n = ::read(master_, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    return bytes;
}

QByteArray PtyPair::waitForBytes(int count, int timeoutMs)
{
    QByteArray bytes;
    const QDeadlineTimer deadline(timeoutMs);
    while (bytes.size() < count && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        bytes += readAvailable();
        if (bytes.size() < count)
            QThread::msleep(1);
    }
    // May hold more than count bytes, or fewer after a timeout.
    return bytes;
}

QByteArray PtyPair::collectFor(int ms)
{
    QByteArray bytes;
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        bytes += readAvailable();
        QThread::msleep(1);
    }
    return bytes;
}

void PtyPair::hangUp()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    // Lets the destructor call this again without closing descriptor numbers that may have been
    // given out anew.
    master_ = slave_ = -1;
}
