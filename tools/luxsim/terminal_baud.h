#pragma once

#include <optional>

namespace luxsim {

// The rate the terminal at `fd` is set to, in baud, when its input and output
// rates agree; nothing when they differ or cannot be read. Any rate, not only
// the standard ones that the classic termios names.
std::optional<int> TerminalBaud(int fd);

} // namespace luxsim
