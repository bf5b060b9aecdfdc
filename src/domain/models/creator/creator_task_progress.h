#pragma once

#include "domain/models/creator/creator_idea_task.h"

#include <span>

namespace orvel {

// How far the to-do blocks of a document are done; paragraphs never count.
struct CreatorTaskProgress {
    double completed = 0.0;
    double total = 0.0;
    qint64 completedCount = 0;
    qint64 todoCount = 0;

    // Read in place: the workspace counts its document's blocks on every keystroke.
    static CreatorTaskProgress from(std::span<const CreatorIdeaTask> blocks);
    // completed / total within 0..1; 0 without to-dos.
    double fraction() const;
};

} // namespace orvel
