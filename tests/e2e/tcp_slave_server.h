#pragma once

// A libmodbus Modbus TCP server on a free port of 127.0.0.1, with the
// registers of slave_loop.h, for one test.
#include "processes.h"

struct ModbusTcpSlave {
    ChildProcess slave;
    QString port; // modbus-tcp://127.0.0.1:PORT
    bool ready = false;

    ModbusTcpSlave()
    {
        slave.start(QStringLiteral(TCP_SLAVE_PROGRAM), {});
        const QString line = slave.nextLine();
        ready = line.startsWith(QStringLiteral("ready "));
        port = QStringLiteral("modbus-tcp://127.0.0.1:") + line.mid(6);
    }
};
