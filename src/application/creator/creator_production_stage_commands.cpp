/*
 * Saves an idea's metadata as one guarded command. It checks the creator switch, the ids, the
 * title and the stage in that order, and the first failure ends it before the repository is
 * called. The repository receives both the edited idea and the opened one. Success invalidates the
 * idea's metadata and reports usage.
 */
#include "application/creator/creator_production_stage_commands.h"

#include "application/common/command_executor.h"
#include "core/utils/text.h"

using namespace Qt::StringLiterals;

namespace orvel {

// The repository and invalidator are held by reference, so both must outlive this object.
CreatorProductionStageCommands::CreatorProductionStageCommands(CreatorProductionStageRepository &repository,
                                                               CreatorProductionStageCommandInvalidator &invalidator,
                                                               CreatorFeatureEnabled isCreatorEnabled,
                                                               UsageTelemetryCallback usageTelemetry)
    : _repository(repository), _invalidator(invalidator), _isCreatorEnabled(std::move(isCreatorEnabled)),
      _usageTelemetry(std::move(usageTelemetry))
{
}

CommandResult<CreatorContentIdea>
CreatorProductionStageCommands::saveIdeaMetadata(const CreatorContentIdea &edited, const CreatorContentIdea &opened,
                                                 const std::optional<CreatorCustomFieldEdits> &customFields)
{
    // A missing switch callback counts as off. The switch is asked on each save, so turning it off
    // takes effect at once.
    if (!_isCreatorEnabled || !_isCreatorEnabled())
        return validationFailure<CreatorContentIdea>(u"creator_production_stages_disabled"_s, u"Orvel Creator kapalı."_s);
    // Both ideas must carry the same id, so an edit cannot be saved over another idea.
    if (!opened.id() || *opened.id() < 1 || edited.id() != opened.id())
        return validationFailure<CreatorContentIdea>(u"invalid_creator_id"_s, u"İçerik fikri kimliği geçersiz."_s);
    const QString title = trimUnicode(edited.title());
    if (title.isEmpty())
        return validationFailure<CreatorContentIdea>(u"creator_name_required"_s, u"İçerik fikri adı boş olamaz."_s);
    const std::optional<QString> &stage = edited.productionStageSyncId();
    // No stage is allowed, but a given id must be usable exactly as it stands. One with
    // surrounding spaces is refused, not trimmed, unlike the title.
    if (stage && (stage->isEmpty() || trimUnicode(*stage) != *stage))
        return validationFailure<CreatorContentIdea>(u"invalid_creator_production_stage_id"_s,
                                                     u"Seçilen üretim aşaması kimliği geçersiz."_s);
    const CreatorContentIdea named = edited.copyWith({.title = title});
    const qint64 ideaId = *opened.id();
    return executeRepositoryCommand<CreatorContentIdea>(
        [&] { return _repository.saveIdeaMetadata(customFields, named, opened); },
        u"creator_idea_metadata_save_failed"_s, [&](const CreatorContentIdea &) {
            _invalidator.invalidateCreatorIdeaMetadata(ideaId);
            // Telemetry is optional, so an empty callback is skipped.
            if (_usageTelemetry)
                _usageTelemetry(u"creator_production_stage_used"_s);
        });
}

} // namespace orvel
