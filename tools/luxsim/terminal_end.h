#pragma once

#include "line_end.h"
#include "pseudo_terminal.h"

namespace luxsim {

// The pseudo-terminal's master as the simulator's end: the far side is
// whatever opened the serial side, at the rate it set there.
class TerminalEnd : public LineEnd {
public:
    explicit TerminalEnd(PseudoTerminal& terminal) : terminal_(terminal) {}

    int Fd() const override { return terminal_.Master(); }
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    std::size_t Write(std::span<const std::uint8_t> bytes) override;
    int Unread() const override { return terminal_.UnreadBySerialSide(); }
    std::optional<std::string> RateMismatch(int baud) const override;
    // Closes the terminal: the port sees the adapter pulled, and the line ends.
    bool HangUp() override;

private:
    PseudoTerminal& terminal_;
};

} // namespace luxsim
