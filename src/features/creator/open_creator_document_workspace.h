#pragma once

#include "features/creator/creator_document_workspace.h"

#include <QtGlobal>

namespace orvel {

class ProviderContainer;

// The workspace's parameters over the container's commands and stores.
CreatorDocumentWorkspaceParameters creatorDocumentWorkspaceParameters(const ProviderContainer &container, qint64 ideaId,
                                                                      const QString &title,
                                                                      const QList<CreatorIdeaTask> &tasks);

} // namespace orvel
