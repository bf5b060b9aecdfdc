#pragma once

#include "features/creator/workspace/creator_document_workspace.h"

#include <QtGlobal>

namespace orvel {

class ProviderContainer;

// The workspace's parameters over the container's commands and stores.
CreatorDocumentWorkspaceParameters creatorDocumentWorkspaceParameters(const ProviderContainer &container, qint64 ideaId,
                                                                      const QString &title,
                                                                      const QList<CreatorIdeaTask> &tasks);

// The same with the idea's recovery drafts and history, following its blocks and layout as they
// change elsewhere in the container.
CreatorDocumentWorkspaceParameters creatorDocumentWorkspaceParameters(const ProviderContainer &container,
                                                                      const CreatorContentIdea &idea,
                                                                      const QList<CreatorIdeaTask> &tasks);

} // namespace orvel
