/*
 * Rejects an out-of-range pane index or window id by throwing, so that code after a check can rely
 * on the value.
 */
#include "ui/workspace/workspace_checks.h"

#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {

void checkWorkspacePane(int pane)
{
    if (pane != 0 && pane != 1)
        throw ArgumentError(u"must be 0 or 1"_s, u"pane"_s, QString::number(pane));
}

void checkWorkspaceWindowId(int windowId)
{
    if (windowId < 0)
        throw ArgumentError(u"must be non-negative"_s, u"windowId"_s, QString::number(windowId));
}

} // namespace orvel
