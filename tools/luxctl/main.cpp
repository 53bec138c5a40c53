// luxctl: the sensor from the command line. See luxctl --help.
#include "luxctl/commands.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int code = RunLuxctl(app.arguments().mid(1));
#ifdef LUX_SANITIZE
    return code; // the leak check runs at a normal exit
#else
    // A command has closed what it opened by now (its line and lock, its
    // files); the rest ends with the process, without taking Qt and the
    // libraries apart piece by piece first.
    std::fflush(nullptr);
    std::_Exit(code);
#endif
}
