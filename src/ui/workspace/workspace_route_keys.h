#pragma once

#include <QString>
#include <QtGlobal>

namespace orvel {

// The keys of the detail pages: two requests with equal keys open the same page.
QString taskRouteKey(qint64 taskId);                 // TaskDetailPage
QString categoryTimeRouteKey(qint64 categoryId);     // CategoryTimeEntriesPage
QString creatorIdeaRouteKey(qint64 ideaId);          // CreatorIdeaDetailPage
QString noteRouteKey(const QString &noteId);         // NoteDocumentRouteHost
QString relatedNotesRouteKey(const QString &targetType, const QString &targetId); // RelatedNotesPage
QString timerHistoryRouteKey();                      // TimerHistoryPage

} // namespace orvel
