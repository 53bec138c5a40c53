#pragma once

// A serial line whose far side a libmodbus RTU slave at address 1 serves,
// through a socat pair of pseudo-terminals: register 0 holds 4321, registers
// 1 to 5 the sensor's default parameters, and writes are kept where they go.
#include "e2e_fixture.h"

#include <QFileInfo>

struct LineToRtuSlave {
    ProgramDir dir;
    ChildProcess socat;
    ChildProcess slave;
    QString port; // the near side: a link in dir
    bool ready = false;

    explicit LineToRtuSlave(const QString& portName) : port(dir.file(portName))
    {
        const QString slaveEnd = dir.file(QStringLiteral("slave"));
        socat.start(QStringLiteral(SOCAT_PROGRAM),
                    {QStringLiteral("pty,raw,echo=0,link=") + port, QStringLiteral("pty,raw,echo=0,link=") + slaveEnd});
        if (!WaitUntil([&] { return QFileInfo::exists(port) && QFileInfo::exists(slaveEnd); }, 5000))
            return;
        slave.start(QStringLiteral(RTU_SLAVE_PROGRAM), {slaveEnd});
        ready = slave.nextLine() == QStringLiteral("ready");
    }
    ~LineToRtuSlave()
    {
        slave.stop();
        socat.stop();
    }
};
