/*
 * Reads an idea's tasks and stored column layout, lets a column document import the template's
 * columns, then writes the layout back with its column weights and invalidates the idea's layout
 * provider so that readers fetch it again. The layout read at the start is both the document's
 * base and the last argument of the final write.
 */
#include "features/creator/templates/creator_template_application.h"

#include "domain/models/creator/templates/creator_template_columns.h"
#include "domain/repositories/creator_repository.h"
#include "editor/session/creator_column_document.h"
#include "features/creator/workspace/open_creator_document_workspace.h"
#include "providers/container/provider_container.h"
#include "providers/creator/creator_store_port_providers.h"
#include "providers/store_providers.h"

using namespace Qt::StringLiterals;

namespace orvel {

void applyCreatorTemplateToIdea(const ProviderContainer &container, qint64 ideaId, const CreatorTemplate &picked,
                                int activeColumn)
{
    const std::vector<CreatorIdeaTask> stored = container.read(creatorRepositoryProvider)->loadIdeaDetail(ideaId).tasks;
    const QList<CreatorIdeaTask> tasks(stored.begin(), stored.end());
    const CreatorDocumentWorkspaceParameters parameters =
        creatorDocumentWorkspaceParameters(container, ideaId, QString(), tasks);
    const QString key = u"layout:"_s + QString::number(ideaId);
    const std::optional<Json> layout = parameters.store->read(key);
    CreatorColumnDocument document(layout, parameters.saveDocument, tasks, parameters.documentStored);
    // Taken before the import, while document.count() still counts the idea's own columns;
    // importColumns may open more.
    const QList<double> weights = creatorLayoutColumnWeights(layout, document.count());
    document.importColumns(creatorTemplateImportColumns(picked, document.count(), activeColumn));
    Json value = document.layout();
    Json stretch = Json::array();
    for (const double weight : creatorTemplateImportWeights(weights, picked.layout()))
        stretch.push_back(weight);
    value["weights"] = std::move(stretch);
    // Passing the layout read earlier tells the store which version this write builds on.
    parameters.store->write(key, value, layout);
    document.dispose();
    container.invalidate(creatorWorkspaceLayoutProvider(ideaId));
}

} // namespace orvel
