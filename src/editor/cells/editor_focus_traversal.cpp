#include "editor/cells/editor_focus_traversal.h"

#include <QWidget>

namespace orvel {

void moveEditorFocus(QWidget &from, bool forward)
{
    QWidget *candidate = &from;
    while (true) {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == &from)
            return;
        const bool takesTab = (candidate->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
        // A widget inside `from` (or `from` itself) is no way out of it.
        if (takesTab && candidate->isVisible() && candidate->isEnabled() && !from.isAncestorOf(candidate)) {
            candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

} // namespace orvel
