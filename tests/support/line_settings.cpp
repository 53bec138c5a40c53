// Apart from pty_pair.cpp: the kernel's termios2, which alone tells any baud
// rate as a number, clashes with the C library's <termios.h>.
#include "pty_pair.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

QString PtyPair::lineSettings() const
{
    termios2 line{};
    if (slave_ < 0 || ioctl(slave_, TCGETS2, &line) != 0)
        return {};
    const char parity = !(line.c_cflag & PARENB) ? 'N' : (line.c_cflag & PARODD) ? 'O' : 'E';
    const int dataBits = 5 + int((line.c_cflag & CSIZE) / CS6);
    const int stopBits = (line.c_cflag & CSTOPB) ? 2 : 1;
    return QStringLiteral("%1,%2,%3,%4").arg(line.c_ospeed).arg(QLatin1Char(parity)).arg(dataBits).arg(stopBits);
}
