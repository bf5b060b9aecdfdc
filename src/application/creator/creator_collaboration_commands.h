#pragma once

#include "application/common/command_result.h"
#include "application/common/usage_telemetry.h"
#include "application/creator/creator_collaboration_command_invalidator.h"
#include "application/creator/creator_production_stage_commands.h"
#include "core/utils/clock.h"
#include "domain/repositories/creator_collaboration_repository.h"

#include <QList>
#include <optional>
#include <vector>

namespace orvel {

// The collaborations page's and editor's changes to collaborations and their statuses.
// Refuses while the creator switch is off; checks its input before the store is touched;
// never throws.
class CreatorCollaborationCommands {
public:
    CreatorCollaborationCommands(CreatorCollaborationRepository &repository,
                                 CreatorCollaborationCommandInvalidator &invalidator,
                                 CreatorFeatureEnabled isCreatorEnabled, UsageTelemetryCallback usageTelemetry = {},
                                 Clock clock = systemClock);

    // `base` is the collaboration as the editor loaded it, none for a new one.
    CommandResult<CreatorCollaboration> saveDraft(const std::optional<CreatorCollaboration> &base, const QString &title,
                                                  const std::optional<QString> &statusSyncId,
                                                  const CreatorCollaborationDetails &details,
                                                  const std::optional<CreatorCustomFieldEdits> &customFields,
                                                  const QList<CreatorCollaborationLinkDelta> &linkChanges);
    CommandResult<void> deleteCollaboration(qint64 collaborationId);
    CommandResult<CreatorCollaborationStatus> createStatus(const QString &name);
    CommandResult<void> updateStatus(const CreatorCollaborationStatus &status);
    CommandResult<void> reorderStatuses(const std::vector<qint64> &orderedIds);
    CommandResult<void> deleteStatus(qint64 statusId);

private:
    using Check = std::optional<ApplicationFailure>;
    Check _disabled() const;
    // "<label> adı boş olamaz." or "<label> adı en fazla 500 karakter olabilir." for a trimmed name.
    static Check _textFailure(const QString &trimmed, const QString &label);
    // "<label> kimliği geçersiz."
    static ApplicationFailure _invalidId(const QString &label);
    template <class T, class Action>
    CommandResult<T> _run(Action &&action, const QString &failureCode);

    CreatorCollaborationRepository &_repository;
    CreatorCollaborationCommandInvalidator &_invalidator;
    CreatorFeatureEnabled _isCreatorEnabled;
    UsageTelemetryCallback _usageTelemetry;
    Clock _clock;
};

} // namespace orvel
