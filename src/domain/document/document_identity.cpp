/*
 * Tests each UTF-16 unit against the forbidden ranges; an empty text passes.
 */
#include "domain/document/document_identity.h"

namespace orvel {

bool hasNoSpaceOrControl(const QString &id)
{
    for (const QChar unit : id)
        if (unit.unicode() <= 0x20 || unit.unicode() == 0x7f)
            return false;
    return true;
}

} // namespace orvel
