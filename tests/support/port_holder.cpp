/*
 * Runs the helper program that takes the port, learns from its first line whether it succeeded,
 * and ends it by closing its input.
 */
#include "port_holder.h"

PortHolder::PortHolder(const QString& portPath)
{
    process_.start(QStringLiteral(HOLD_PORT_EXE), {portPath});
    // Stops at a whole line, or when the helper ends or stays silent for 5 seconds.
    while (!process_.canReadLine() && process_.waitForReadyRead(5000)) {
    }
    holding_ = process_.readLine().startsWith("held");
}

PortHolder::~PortHolder()
{
    process_.closeWriteChannel(); // the holder lets go when its input ends
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}
