// luxctl: the sensor from the command line. See luxctl --help.
#include "luxctl/commands.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunLuxctl(app.arguments().mid(1));
}
