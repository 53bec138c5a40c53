// Start-up probe: an empty widgets window of the given width and height, the
// least a widgets program can show, ending at its first paint.
#include "first_paint.h"

int main(int argc, char** argv)
{
    const std::int64_t entered = bench::MonotonicNs();
    bench::UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const std::int64_t applicationMade = bench::MonotonicNs();
    if (argc != 3)
        return 2;
    QWidget window;
    window.resize(QString::fromLocal8Bit(argv[1]).toInt(), QString::fromLocal8Bit(argv[2]).toInt());
    bench::FirstPaint probe(&window, entered, applicationMade);
    window.show();
    return app.exec();
}
