#pragma once

#include <thread>

// Two slow steps of every start that the first frame waits for, begun on
// other cores while the main thread goes on with its own:
// - fontconfig parses its configuration files, a fifth of the work to the
//   first frame; begun before the application object, while Qt connects to
//   the display and loads its platform plug-in;
// - the session bus is connected; Qt's accessibility bridge asks for it as
//   the first control is made and waits for it there (a start of the bus
//   when there is none, or a round trip to it).
class EarlyStart {
public:
    EarlyStart(); // first thing in main(), after the signal mask is set
    // Once the application object is made, before the window is: fontconfig is
    // joined (a second start of it while the first runs would parse everything
    // again) and the bus connection begun.
    void ApplicationMade();

private:
    std::jthread fontconfig_;
    std::jthread sessionBus_;
};
