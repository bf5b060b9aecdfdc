/*
 * Builds page keys from a fixed prefix for the kind of page and the id, so equal ids of different
 * kinds stay apart: 7 gives "task:7" or "creator-idea:7". The timer history takes no id, so its
 * key is constant.
 */
#include "ui/workspace/workspace_route_keys.h"

using namespace Qt::StringLiterals;

namespace orvel {

QString taskRouteKey(qint64 taskId)
{
    return u"task:"_s + QString::number(taskId);
}

QString categoryTimeRouteKey(qint64 categoryId)
{
    return u"category-time:"_s + QString::number(categoryId);
}

QString creatorIdeaRouteKey(qint64 ideaId)
{
    return u"creator-idea:"_s + QString::number(ideaId);
}

QString noteRouteKey(const QString &noteId)
{
    return u"note:"_s + noteId;
}

QString relatedNotesRouteKey(const QString &targetType, const QString &targetId)
{
    return u"notes-linked:"_s + targetType + u':' + targetId;
}

QString timerHistoryRouteKey()
{
    return u"timer-history"_s;
}

} // namespace orvel
