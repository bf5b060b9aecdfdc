/*
 * Checks edits to collaborations and their statuses, then passes them to the repository through
 * one shared runner. Each command asks the feature switch first, then checks its ids or text, and
 * the first problem found is returned as a validation failure before the repository is called.
 * What passes goes to _run, whose success callback invalidates the collaboration views and then
 * reports usage. Names are trimmed before they are checked, so the length limit applies to the
 * text that is handed to the store.
 */
#include "application/creator/creator_collaboration_commands.h"

#include "application/common/command_executor.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"

#include <QSet>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// These labels open the user-visible messages, as in "Durum adı boş olamaz.", so a change here
// alters every refusal built from them.
const QString kCollaboration = u"İş birliği"_s;
const QString kStatus = u"Durum"_s;

} // namespace

CreatorCollaborationCommands::CreatorCollaborationCommands(CreatorCollaborationRepository &repository,
                                                           CreatorCollaborationCommandInvalidator &invalidator,
                                                           CreatorFeatureEnabled isCreatorEnabled,
                                                           UsageTelemetryCallback usageTelemetry, Clock clock)
    : _repository(repository), _invalidator(invalidator), _isCreatorEnabled(std::move(isCreatorEnabled)),
      _usageTelemetry(std::move(usageTelemetry)), _clock(std::move(clock))
{
}

CommandResult<CreatorCollaboration> CreatorCollaborationCommands::saveDraft(
    const std::optional<CreatorCollaboration> &base, const QString &title, const std::optional<QString> &statusSyncId,
    const CreatorCollaborationDetails &details, const std::optional<CreatorCustomFieldEdits> &customFields,
    const QList<CreatorCollaborationLinkDelta> &linkChanges)
{
    using Result = CreatorCollaboration;
    if (const Check failed = _disabled())
        return CommandFailure<Result>{*failed};
    // The check and the record below share this trimmed text, so a title made only of spaces
    // becomes empty and is refused.
    const QString trimmed = trimUnicode(title);
    if (const Check failed = _textFailure(trimmed, kCollaboration))
        return CommandFailure<Result>{*failed};
    // An edit must point at a stored row, so a base without an id, or with one below 1, is
    // refused. No base at all means a new collaboration and skips this check.
    if (base && (!base->id() || *base->id() < 1))
        return CommandFailure<Result>{_invalidId(kCollaboration)};
    // A status id is a key, so one with surrounding spaces is refused rather than trimmed into a
    // different key. No status at all is accepted.
    if (statusSyncId && (isBlank(*statusSyncId) || trimUnicode(*statusSyncId) != *statusSyncId))
        return validationFailure<Result>(u"invalid_creator_collaboration_status_id"_s,
                                         u"Seçilen durum kimliği geçersiz."_s);
    // The details report a problem by throwing, and this runs outside _run, so the FormatError is
    // turned into a failure here with its own message.
    try {
        details.validate();
    } catch (const FormatError &error) {
        return validationFailure<Result>(u"invalid_creator_collaboration_details"_s, error.message());
    }
    // One clock reading serves both timestamps, so a new collaboration starts with createdAt equal
    // to updatedAt.
    const Instant now = _clock().toUtc();
    // Identity and creation time come from the base when there is one; title, status and details
    // come from the arguments. Dropping the base's id here would make an edit look like a new
    // record.
    const CreatorCollaboration record({
        .id = base ? base->id() : std::nullopt,
        .syncId = base ? base->syncId() : std::nullopt,
        .title = trimmed,
        .statusSyncId = statusSyncId,
        .createdAt = base ? base->createdAt() : now,
        .updatedAt = now,
        .details = details,
    });
    return _run<Result>([&] { return _repository.saveDraft(record, customFields, base, linkChanges); },
                        u"creator_collaboration_save_failed"_s);
}

CommandResult<void> CreatorCollaborationCommands::deleteCollaboration(qint64 collaborationId)
{
    if (const Check failed = _disabled())
        return CommandFailure<void>{*failed};
    if (collaborationId < 1)
        return CommandFailure<void>{_invalidId(kCollaboration)};
    return _run<void>([&] { _repository.deleteCollaboration(collaborationId); },
                      u"creator_collaboration_delete_failed"_s);
}

CommandResult<CreatorCollaborationStatus> CreatorCollaborationCommands::createStatus(const QString &name)
{
    using Result = CreatorCollaborationStatus;
    if (const Check failed = _disabled())
        return CommandFailure<Result>{*failed};
    const QString trimmed = trimUnicode(name);
    if (const Check failed = _textFailure(trimmed, kStatus))
        return CommandFailure<Result>{*failed};
    const Instant now = _clock().toUtc();
    // The status is built without an id, and both timestamps come from the same reading.
    const CreatorCollaborationStatus status({.name = trimmed, .createdAt = now, .updatedAt = now});
    return _run<Result>([&] { return _repository.createStatus(status); },
                        u"creator_collaboration_status_create_failed"_s);
}

CommandResult<void> CreatorCollaborationCommands::updateStatus(const CreatorCollaborationStatus &status)
{
    if (const Check failed = _disabled())
        return CommandFailure<void>{*failed};
    if (!status.id() || *status.id() < 1)
        return CommandFailure<void>{_invalidId(kStatus)};
    const QString trimmed = trimUnicode(status.name());
    if (const Check failed = _textFailure(trimmed, kStatus))
        return CommandFailure<void>{*failed};
    // The status is const, so the trimmed name goes into a copy. The check above saw the trimmed
    // name, and storing the original would bypass it. Unlike createStatus, this command reads no
    // clock.
    const CreatorCollaborationStatus renamed = status.copyWith({.name = trimmed});
    return _run<void>([&] { _repository.updateStatus(renamed); }, u"creator_collaboration_status_update_failed"_s);
}

CommandResult<void> CreatorCollaborationCommands::reorderStatuses(const std::vector<qint64> &orderedIds)
{
    if (const Check failed = _disabled())
        return CommandFailure<void>{*failed};
    // Ids are checked before repeats, so {0, 0} is reported as an invalid id and not as a
    // duplicate. An empty list passes both checks and reaches the repository.
    for (qint64 id : orderedIds)
        if (id < 1)
            return CommandFailure<void>{_invalidId(kStatus)};
    // The set drops repeats, so a smaller size reveals them: {3, 5, 3} gives 2 against 3.
    if (QSet<qint64>(orderedIds.begin(), orderedIds.end()).size() != qsizetype(orderedIds.size()))
        return validationFailure<void>(u"duplicate_creator_collaboration_status_id"_s,
                                       u"Sıralama listesinde aynı durum birden fazla olamaz."_s);
    return _run<void>([&] { _repository.reorderStatuses(orderedIds); },
                      u"creator_collaboration_status_reorder_failed"_s);
}

CommandResult<void> CreatorCollaborationCommands::deleteStatus(qint64 statusId)
{
    if (const Check failed = _disabled())
        return CommandFailure<void>{*failed};
    if (statusId < 1)
        return CommandFailure<void>{_invalidId(kStatus)};
    return _run<void>([&] { _repository.deleteStatus(statusId); }, u"creator_collaboration_status_delete_failed"_s);
}

CreatorCollaborationCommands::Check CreatorCollaborationCommands::_disabled() const
{
    // An empty switch callback counts as off. The callback is asked again for each command, so a
    // change of the switch takes effect without rebuilding this object.
    if (_isCreatorEnabled && _isCreatorEnabled())
        return std::nullopt;
    return validationRefusal(u"creator_collaborations_disabled"_s, u"Orvel Creator kapalı."_s);
}

CreatorCollaborationCommands::Check CreatorCollaborationCommands::_textFailure(const QString &trimmed,
                                                                                const QString &label)
{
    // Callers must trim first, because a text of spaces would not be empty here.
    if (trimmed.isEmpty())
        return validationRefusal(u"creator_collaboration_name_required"_s, label + u" adı boş olamaz."_s);
    // The size counts UTF-16 units, so 500 passes and 501 does not, and a character outside the
    // basic plane, such as most emoji, counts as two.
    if (trimmed.size() > 500)
        return validationRefusal(u"creator_collaboration_name_too_long"_s,
                                 label + u" adı en fazla 500 karakter olabilir."_s);
    return std::nullopt;
}

ApplicationFailure CreatorCollaborationCommands::_invalidId(const QString &label)
{
    return validationRefusal(u"invalid_creator_collaboration_id"_s, label + u" kimliği geçersiz."_s);
}

template <class T, class Action>
CommandResult<T> CreatorCollaborationCommands::_run(Action &&action, const QString &failureCode)
{
    // The views are invalidated before usage is reported, and an empty telemetry callback skips
    // only the report. Capturing this is enough, as the runner returns its result before _run
    // ends.
    const auto succeeded = [this] {
        _invalidator.invalidateCreatorCollaborations();
        if (_usageTelemetry)
            _usageTelemetry(u"creator_collaboration_used"_s);
    };
    // A void command has no value to hand to its success callback, while the other form passes one
    // that is ignored here. The branch must be constexpr because const T & cannot be formed for
    // void.
    if constexpr (std::is_void_v<T>)
        return executeRepositoryCommand<void>(std::forward<Action>(action), failureCode, succeeded);
    else
        return executeRepositoryCommand<T>(std::forward<Action>(action), failureCode, [&](const T &) { succeeded(); });
}

} // namespace orvel
