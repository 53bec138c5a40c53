// Opens the serial port given on the command line as luxctl and the window
// do (by the device a link leads to), says "held", and keeps it until its
// standard input ends.
#include "serial/line_opening.h"

#include <QCoreApplication>
#include <QSerialPort>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    QSerialPort port;
    if (!OpenLine(port, QString::fromLocal8Bit(argv[1]), 9600)) {
        std::puts("refused");
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
