/*
 * Loads a shared library from the executable's directory and returns one of its functions as an
 * untyped pointer, throwing a Failure when either step fails.
 */
#include "luxctl/parts/optional_part.h"

#include "luxctl/failure.h"

#include <QCoreApplication>
#include <QLibrary>

void* OptionalPartEntry(const char* name, const char* entry, const QString& what)
{
    QLibrary part(QCoreApplication::applicationDirPath() + QStringLiteral("/luxctl-%1.so").arg(QLatin1String(name)));
    if (!part.load())
        throw Failure{kBadUsage, QStringLiteral("%1 of luxctl cannot be loaded (%2); reinstall luxtool.")
                                     .arg(what, part.errorString())};
    // QLibrary's destructor does not unload, so the pointer stays valid after `part` is gone.
    if (QFunctionPointer found = part.resolve(entry))
        return reinterpret_cast<void*>(found);
    throw Failure{kBadUsage, QStringLiteral("%1 of luxctl (%2) lacks its entry %3; reinstall luxtool.")
                                 .arg(what, part.fileName(), QLatin1String(entry))};
}
