#pragma once

#include <optional>
#include <string>

namespace luxsim {

// A pseudo-terminal in raw mode: the simulator works the master side, the
// window opens the serial (slave) side like any serial port. One descriptor
// of the serial side stays open here, so that the window closing its port
// does not hang up the line.
class PseudoTerminal {
public:
    PseudoTerminal(); // throws std::system_error
    ~PseudoTerminal() { Close(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int Master() const { return master_; }
    const std::string& SerialPath() const { return serialPath_; }

    // Bytes sent to the serial side that nobody has read there yet.
    int UnreadBySerialSide() const;

    // The rate whoever opened the serial side last set it to; a fresh
    // terminal is at 38400 baud.
    std::optional<int> SerialSideBaud() const;

    // Closes both sides: whoever has the serial side open sees a hang-up.
    void Close();

private:
    int master_ = -1;
    int keptSerial_ = -1;
    std::string serialPath_;
};

} // namespace luxsim
