/*
 * Turns creator ideas and their statistics into the short texts that lists and tiles show, and
 * decides which statuses count as finished.
 */
#include "features/creator/ideas/creator_idea_texts.h"

#include "core/utils/text.h"
#include "features/shared/texts/budget_date_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace orvel {

QString formatCreatorSeconds(qint64 seconds)
{
    // A negative duration is shown as zero: "0dk".
    const qint64 whole = std::max<qint64>(0, seconds);
    const qint64 hours = whole / 3600;
    // For 90060 seconds, hours is 25 and whole / 60 is 1501, so 1501 - 1500 leaves 1 and the text
    // is "25s 1dk".
    const qint64 minutes = whole / 60 - hours * 60;
    if (hours < 1)
        return QString::number(minutes) + u"dk"_s;
    return QString::number(hours) + u"s "_s + QString::number(minutes) + u"dk"_s;
}

bool isCreatorIdeaFinished(const CreatorContentIdea &idea)
{
    return idea.status() == CreatorContentStatus::completed || idea.status() == CreatorContentStatus::published;
}

QString creatorIdeaDetailLine(const CreatorContentIdea &idea, const CreatorIdeaStats &stats)
{
    QString line;
    if (idea.plannedDate())
        line = formatBudgetDate(idea.plannedDate()->toLocal()) + u" · "_s;
    return line + idea.productionLabel() + u" · "_s + QString::number(stats.platformCount) + u" platform · "_s
           + QString::number(stats.deviceCount) + u" kayıt · "_s + formatCreatorSeconds(stats.trackedSeconds);
}

QString creatorTodoPercent(const CreatorIdeaStats &stats)
{
    // Also keeps the division below from dividing by zero.
    if (stats.todoCount <= 0)
        return {};
    // Dividing by a double keeps the fraction: 1 of 3 gives 33.3 and prints "33%".
    return QString::number(roundHalfAwayFromZero(stats.completedTodos / double(stats.todoCount) * 100.0)) + u"%"_s;
}

} // namespace orvel
