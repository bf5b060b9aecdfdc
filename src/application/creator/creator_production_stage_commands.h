#pragma once

#include "application/common/command_result.h"
#include "application/common/usage_telemetry.h"
#include "application/creator/creator_production_stage_command_invalidator.h"
#include "domain/repositories/creator_production_stage_repository.h"

#include <functional>
#include <optional>

namespace orvel {

// Whether the creator switch is on right now.
using CreatorFeatureEnabled = std::function<bool()>;

// Saves an idea's metadata (title, status and production stage, planned date, critical
// flag, custom field values) against the version the editor opened. Refuses while the
// creator switch is off; never throws.
class CreatorProductionStageCommands {
public:
    CreatorProductionStageCommands(CreatorProductionStageRepository &repository,
                                   CreatorProductionStageCommandInvalidator &invalidator,
                                   CreatorFeatureEnabled isCreatorEnabled, UsageTelemetryCallback usageTelemetry = {});

    CommandResult<CreatorContentIdea> saveIdeaMetadata(const CreatorContentIdea &edited, const CreatorContentIdea &opened,
                                                       const std::optional<CreatorCustomFieldEdits> &customFields = {});

private:
    CreatorProductionStageRepository &_repository;
    CreatorProductionStageCommandInvalidator &_invalidator;
    CreatorFeatureEnabled _isCreatorEnabled;
    UsageTelemetryCallback _usageTelemetry;
};

} // namespace orvel
