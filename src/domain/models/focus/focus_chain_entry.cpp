/*
 * Builds the text key by which spans of the same target are recognised.
 */
#include "domain/models/focus/focus_chain_entry.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString focusChainTargetKey(const FocusChainEntryFields &fields)
{
    QString kind;
    switch (fields.kind) {
    case FocusChainTargetKind::task:
        kind = u"task"_s;
        break;
    case FocusChainTargetKind::routine:
        kind = u"routine"_s;
        break;
    case FocusChainTargetKind::category:
        kind = u"category"_s;
        break;
    case FocusChainTargetKind::contentIdea:
        kind = u"contentIdea"_s;
        break;
    case FocusChainTargetKind::creatorTask:
        kind = u"creatorTask"_s;
        break;
    }
    // Task 12 gives "task:12" and routine 12 gives "routine:12", so equal ids of different kinds
    // stay apart.
    return kind + u':' + QString::number(fields.targetId);
}

} // namespace orvel
