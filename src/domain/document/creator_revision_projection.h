#pragma once

#include "core/utils/json.h"
#include "domain/document/document_revision_snapshot.h"
#include "domain/models/creator/creator_idea_task.h"

#include <QList>
#include <QString>
#include <optional>

namespace orvel {

// The snapshot of what the database holds for one content idea: its rows in
// depth-first order, every top-level block with its subtree in the column the layout
// assigns it ("count", "assignments" by decimal row id, "weights"; all optional).
// StateError for bad ids, a broken hierarchy or a bad layout; TypeError for a layout
// value of the wrong type; FormatError for a bad weight or block.
DocumentRevisionSnapshot creatorCanonicalRevision(const std::optional<Json> &layout,
                                                  const std::optional<QString> &legacyMarkdownBody,
                                                  const QList<CreatorIdeaTask> &tasks, const QString &title);

} // namespace orvel
