/*
 * Builds the day and clipboard texts of a task, leaving the day's format to formatBudgetDate.
 */
#include "features/shared/texts/task_texts.h"

#include "core/utils/text.h"
#include "features/shared/texts/budget_date_text.h"
#include "domain/models/task.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString formatTaskDueDate(const std::optional<Instant> &day)
{
    return day ? formatBudgetDate(*day) : QString();
}

QString taskClipboardText(const Task &task)
{
    // Trimming comes before the empty test, so a description of blanks adds no separator after the
    // title.
    const QString description = trimEcma(task.description());
    return description.isEmpty() ? task.title() : task.title() + u"\n\n"_s + description;
}

} // namespace orvel
