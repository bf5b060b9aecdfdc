#pragma once

#include "domain/models/creator/creator_idea_task.h"

#include <QList>
#include <QString>

namespace orvel {

// The rows of an idea as one canonical JSON text, ordered by id (a missing id first),
// each row an array of its twelve stored values; sessions and the store compare it to
// notice that the stored rows changed. FormatError for a sort order that is not finite.
QString creatorDocumentSnapshot(const QList<CreatorIdeaTask> &tasks);

} // namespace orvel
