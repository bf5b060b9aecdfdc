#pragma once

#include "domain/models/creator/creator_idea_task.h"

#include <vector>

namespace orvel {

// How far the to-do blocks of a document are done; paragraphs never count.
struct CreatorTaskProgress {
    double completed = 0.0;
    double total = 0.0;
    qint64 completedCount = 0;
    qint64 todoCount = 0;

    static CreatorTaskProgress from(const std::vector<CreatorIdeaTask> &blocks);
    // completed / total within 0..1; 0 without to-dos.
    double fraction() const;
};

} // namespace orvel
