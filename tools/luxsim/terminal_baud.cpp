#include "terminal_baud.h"

// termios2 carries the rates as numbers; its header clashes with <termios.h>,
// hence a file of its own.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace luxsim {

std::optional<int> TerminalBaud(int fd)
{
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0)
        return std::nullopt;
    // An input rate of 0 means the output rate.
    const speed_t input = settings.c_ispeed == 0 ? settings.c_ospeed : settings.c_ispeed;
    if (input != settings.c_ospeed)
        return std::nullopt;
    return static_cast<int>(settings.c_ospeed);
}

} // namespace luxsim
