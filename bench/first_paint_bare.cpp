// Start-up probe: an empty widgets window of the given width and height, the
// least a widgets program can show, ending at its first paint; with --stay it
// stays up instead, for a probe outside the program.
//   bench_first_paint_bare WIDTH HEIGHT [--stay]
#include "first_paint.h"

#include <memory>

int main(int argc, char** argv)
{
    const std::int64_t entered = bench::MonotonicNs();
    bench::UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const std::int64_t applicationMade = bench::MonotonicNs();
    const bool stay = argc == 4 && QByteArray(argv[3]) == "--stay";
    if (argc != 3 && !stay)
        return 2;
    QWidget window;
    window.resize(QString::fromLocal8Bit(argv[1]).toInt(), QString::fromLocal8Bit(argv[2]).toInt());
    std::unique_ptr<bench::FirstPaint> probe;
    if (!stay)
        probe = std::make_unique<bench::FirstPaint>(&window, entered, applicationMade);
    window.show();
    return app.exec();
}
