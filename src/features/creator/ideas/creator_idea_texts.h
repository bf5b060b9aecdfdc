#pragma once

#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_stats.h"

#include <QString>
#include <QtGlobal>

namespace orvel {

// A tracked duration as the creator lists write it: "59dk", "1s 0dk", "25s 1dk". Seconds never
// count as a started minute.
QString formatCreatorSeconds(qint64 seconds);

// An idea is finished once it is completed or published; every other status is active.
bool isCreatorIdeaFinished(const CreatorContentIdea &idea);

// The line under an idea's title: "05.03.2026 · Üretimde · 2 platform · 1 kayıt · 1s 20dk"
// (the date only when the idea has one).
QString creatorIdeaDetailLine(const CreatorContentIdea &idea, const CreatorIdeaStats &stats);

// The share of done to-dos as the tile prints it: "33%"; nothing without to-dos.
QString creatorTodoPercent(const CreatorIdeaStats &stats);

} // namespace orvel
