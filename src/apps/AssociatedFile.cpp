/*
 * Creates an item with a fresh random id, ticked, neither flag set.
 */
#include "apps/AssociatedFile.h"

AssociatedFile AssociatedFile::make(const QString &path, const QString &category, qint64 size,
                                    const ItemIdentity &identity)
{
    return AssociatedFile{QUuid::createUuid(), path, category, size, true, false, false, identity};
}
