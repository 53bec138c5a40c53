// Start-up probe: the tool's window as the program starts it, given the
// program directory, ending at its first paint.
#include "first_paint.h"

#include "window/early_start.h"
#include "window/frmmain.h"

int main(int argc, char** argv)
{
    const std::int64_t entered = bench::MonotonicNs();
    bench::UseOffscreenUnlessChosen();
    EarlyStart early;
    QApplication app(argc, argv);
    early.ApplicationMade();
    const std::int64_t applicationMade = bench::MonotonicNs();
    if (argc != 2)
        return 2;
    frmMain window(QString::fromLocal8Bit(argv[1]));
    bench::FirstPaint probe(&window, entered, applicationMade);
    window.show();
    return app.exec();
}
