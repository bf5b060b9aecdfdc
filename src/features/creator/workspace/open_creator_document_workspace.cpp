/*
 * Assembles what a document workspace needs from the container: commands for saving, the
 * repository for reading tasks back and the workspace store. The callbacks capture these and the
 * idea's id by value, so they do not go back to the container when they run. The overload taking a
 * whole idea builds on the other one and adds the idea, its recovery ports and the container.
 */
#include "features/creator/workspace/open_creator_document_workspace.h"

#include "application/creator/creator_commands.h"
#include "core/errors/errors.h"
#include "domain/repositories/creator_repository.h"
#include "features/creator/workspace/creator_document_workspace.h"
#include "providers/command_providers.h"
#include "providers/container/provider_container.h"
#include "providers/creator/creator_recovery_port_providers.h"
#include "providers/creator/creator_store_port_providers.h"
#include "providers/store_providers.h"

namespace orvel {
namespace {

// Copies the repository's vector into the list type the workspace uses; an empty vector gives an
// empty list.
QList<CreatorIdeaTask> taskList(const std::vector<CreatorIdeaTask> &tasks) { return {tasks.begin(), tasks.end()}; }

} // namespace

CreatorDocumentWorkspaceParameters creatorDocumentWorkspaceParameters(const ProviderContainer &container, qint64 ideaId,
                                                                      const QString &title,
                                                                      const QList<CreatorIdeaTask> &tasks)
{
    const auto commands = container.read(creatorCommandsProvider);
    const auto repository = container.read(creatorRepositoryProvider);
    return {
        .ideaId = ideaId,
        .title = title,
        .tasks = tasks,
        .taskSeconds = {},
        .saveDocument =
            [commands, ideaId](const QList<CreatorIdeaDocumentBlock> &blocks, const QList<CreatorIdeaTask> &expected) {
                // Table edits are part of the document the workspace stores.
                const auto saved = commands->storeIdeaDocument(ideaId, blocks, expected, true);
                // A failed save leaves the callback as an exception carrying the command's
                // message, so value() is read only after success.
                if (const auto failure = saved.failure())
                    throw StateError(failure->message);
                return saved.value();
            },
        .documentStored = [commands, ideaId] { commands->ideaDocumentStored(ideaId); },
        .store = container.read(creatorWorkspaceStoreProvider),
        .readTasks = [repository, ideaId] { return taskList(repository->loadIdeaDetail(ideaId).tasks); },
    };
}

CreatorDocumentWorkspaceParameters creatorDocumentWorkspaceParameters(const ProviderContainer &container,
                                                                      const CreatorContentIdea &idea,
                                                                      const QList<CreatorIdeaTask> &tasks)
{
    // An idea without an id goes on as 0, and the callbacks then capture that 0.
    CreatorDocumentWorkspaceParameters parameters =
        creatorDocumentWorkspaceParameters(container, idea.id().value_or(0), idea.title(), tasks);
    parameters.idea = idea;
    parameters.recoveryPorts = container.read(creatorRecoveryWorkspacePortsProvider);
    // Only the address is kept, so the container must outlive every use of these parameters.
    parameters.container = &container;
    return parameters;
}

} // namespace orvel
