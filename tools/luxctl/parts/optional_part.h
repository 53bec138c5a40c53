#pragma once

#include <QString>

// luxctl's optional parts: plug-ins beside the program, each loaded only by
// the command that asks for it, so that what a part links costs the other
// commands nothing at start. Part NAME is the file luxctl-NAME.so in the
// program's own folder; a part stays loaded until the program ends.

// The address of `entry` in part `name`, loaded now if it is not yet.
// Throws Failure (kBadUsage) when the part or its entry is missing, naming
// what to reinstall. `what` names the part in that sentence ("the MQTT part").
void* OptionalPartEntry(const char* name, const char* entry, const QString& what);

template <typename Entry>
Entry OptionalPart(const char* name, const char* entry, const QString& what)
{
    return reinterpret_cast<Entry>(OptionalPartEntry(name, entry, what));
}
