#include "ui/workspace/workspace_calendar_navigation.h"

namespace orvel {

namespace {

std::optional<qint64> identityRecordId(const QString &identity)
{
    bool ok = false;
    const qint64 id = identity.sliced(identity.lastIndexOf(u'-') + 1).toLongLong(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

} // namespace

DesktopWorkspaceLocation calendarLocationFor(const CalendarEvent &event)
{
    const auto id = event.taskId ? event.taskId : identityRecordId(event.identity);
    switch (event.type) {
    case CalendarEventType::task:
        // Only the task id: an occurrence of a recurring task that has no task yet ends its
        // identity in its day ("recurrence-<series>:2024-05-07"), which names no task.
        return {.section = WorkspaceSection::tasks, .taskId = event.taskId};
    case CalendarEventType::deviceReceived:
    case CalendarEventType::deviceReturn:
        return {.section = WorkspaceSection::inventory, .deviceId = id};
    case CalendarEventType::contentIdea:
        return {.section = WorkspaceSection::contentProduction, .ideaId = id};
    case CalendarEventType::budgetIncome:
    case CalendarEventType::budgetExpense:
    case CalendarEventType::subscription:
        break;
    }
    return {.section = WorkspaceSection::budget, .budgetEventKey = event.identity, .budgetDate = event.date};
}

} // namespace orvel
