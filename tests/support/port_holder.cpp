#include "port_holder.h"

PortHolder::PortHolder(const QString& portPath)
{
    process_.start(QStringLiteral(HOLD_PORT_EXE), {portPath});
    holding_ = process_.waitForReadyRead(5000) && process_.readAll().startsWith("held");
}

PortHolder::~PortHolder()
{
    process_.closeWriteChannel(); // the holder lets go when its input ends
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}
