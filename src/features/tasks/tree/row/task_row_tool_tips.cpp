/*
 * Picks the Turkish tool tip for the hovered part of a task row or section header by a switch over
 * the control. Parts without an explanation give an empty string.
 */
#include "features/tasks/tree/row/task_row_tool_tips.h"

#include "features/shared/planner/overtime_warning.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString taskRowToolTip(TaskRowControl control, const TaskRowFacts &facts, bool timerRunning)
{
    switch (control) {
    case TaskRowControl::prioritize:
        // The one branch that reads facts.task, which must not be null here.
        return facts.task->isPrioritized() ? u"Önceliği kaldır"_s : u"Önceliklendir"_s;
    case TaskRowControl::edit:
        return u"Görevi düzenle"_s;
    case TaskRowControl::subtask:
        return u"Alt görev ekle"_s;
    case TaskRowControl::defer:
        // Returned even when facts.canDefer is false, so the dimmed button still explains itself.
        return u"Görevi sona ertele"_s;
    case TaskRowControl::timer:
        return timerRunning ? u"Kronometreyi durdur"_s : u"Bu görev için kronometreyi başlat"_s;
    case TaskRowControl::remove:
        return u"Görevi çöp kutusuna taşı"_s;
    case TaskRowControl::chip:
        return u"Kategori veya platform seç"_s;
    case TaskRowControl::overtime:
        return overtime::badgeToolTip(facts.overtime.score());
    case TaskRowControl::progress:
        // A task without a progress value has no bar to explain.
        return facts.progress ? taskSubtaskProgressToolTip(*facts.progress) : QString();
    // A control added later stays silent until it gets its own case.
    default:
        return {};
    }
}

QString taskSectionHeaderToolTip(TaskSectionHeaderControl control)
{
    switch (control) {
    case TaskSectionHeaderControl::handle:
        return u"Görev grubunu sürükleyerek sırala"_s;
    case TaskSectionHeaderControl::defer:
        return u"Bu görev grubunu sona ertele"_s;
    default:
        return {};
    }
}

} // namespace orvel
