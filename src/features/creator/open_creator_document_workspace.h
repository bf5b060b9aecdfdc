#pragma once

#include "features/creator/creator_document_workspace.h"

#include <QtGlobal>
#include <functional>

class QWidget;

namespace orvel {

class CreatorContentIdea;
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

// Opens the idea's document workspace on the page stack of `context` under the idea's route
// key, once the idea's blocks are read; `closed` hears when the page has gone (or at once when
// the blocks cannot be read).
void openCreatorDocumentWorkspace(QWidget *context, const ProviderContainer &container, const CreatorContentIdea &idea,
                                  std::function<void()> closed = {});

} // namespace orvel
