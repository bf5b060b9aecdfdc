/*
 * Test doubles that turn each invalidation call into a short text and append it to a list, so that
 * a test can compare which views were refreshed, and in what order, with one list of strings. They
 * refresh nothing themselves, and the lists grow until the test clears them.
 */
#pragma once

#include "application/tasks/task_command_invalidator.h"
#include "application/tasks/task_organization_command_invalidator.h"
#include "application/tasks/task_recurrence_command_invalidator.h"

#include <QString>
#include <QStringList>

namespace orvel::testing {

// Writes every invalidation down in order, the lists as "tasks(w r t a)" with the flags set.
class RecordingTaskInvalidator : public TaskCommandInvalidator {
public:
    void invalidateTasks(const TaskListInvalidation &lists) override
    {
        // The flags are added in a fixed order, so equal sets give equal text: workspace and tree
        // give "tasks(w t)", and no flag gives "tasks()".
        QStringList flags;
        if (lists.workspace)
            flags << QStringLiteral("w");
        if (lists.routine)
            flags << QStringLiteral("r");
        if (lists.tree)
            flags << QStringLiteral("t");
        if (lists.archived)
            flags << QStringLiteral("a");
        calls << QStringLiteral("tasks(") + flags.join(u' ') + u')';
    }
    void invalidateTaskById(qint64 taskId) override { calls << QStringLiteral("task#") + QString::number(taskId); }
    void invalidateFocusTask() override { calls << QStringLiteral("focus"); }
    void invalidateChainStats() override { calls << QStringLiteral("chain"); }
    void invalidateCalendarEvents() override { calls << QStringLiteral("calendar"); }

    QStringList calls;
};

class RecordingOrganizationInvalidator : public TaskOrganizationCommandInvalidator {
public:
    void invalidateTaskOrganization(bool tasks) override
    {
        calls << (tasks ? QStringLiteral("organization+tasks") : QStringLiteral("organization"));
    }

    QStringList calls;
};

class RecordingRecurrenceInvalidator : public TaskRecurrenceCommandInvalidator {
public:
    void invalidateRecurrenceData(std::optional<qint64> taskId) override
    {
        // A call without an id is written bare, which keeps it apart from a call for one task,
        // such as "recurrence#7".
        calls << (taskId ? QStringLiteral("recurrence#") + QString::number(*taskId) : QStringLiteral("recurrence"));
    }

    QStringList calls;
};

} // namespace orvel::testing
