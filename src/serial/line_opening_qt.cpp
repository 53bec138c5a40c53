// Opening over QSerialPort, in a file of its own: a program that locks and
// opens its line without QSerialPort (luxctl) then links without it.
#include "serial/line_opening.h"

bool OpenLine(QSerialPort& port, const QString& name, int baud)
{
    port.setBaudRate(baud);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    port.setPortName(LineDevice(name));
    return port.open(QIODevice::ReadWrite);
}
