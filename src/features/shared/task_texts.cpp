/*
 * Turns a task's day and its title and description into plain text, reading the day's own date
 * fields.
 */
#include "features/shared/task_texts.h"

#include "core/utils/text.h"
#include "domain/models/task.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString formatTaskDueDate(const std::optional<Instant> &day)
{
    if (!day)
        return {};
    const QDate date = day->date();
    return u"%1.%2.%3"_s.arg(date.day(), 2, 10, QChar(u'0')).arg(date.month(), 2, 10, QChar(u'0')).arg(date.year());
}

QString taskClipboardText(const Task &task)
{
    // A description that trims to nothing yields the bare title, without trailing blank lines.
    const QString description = trimEcma(task.description());
    return description.isEmpty() ? task.title() : task.title() + u"\n\n"_s + description;
}

} // namespace orvel
