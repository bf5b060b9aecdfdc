#pragma once

#include "domain/models/creator/creator_content_idea.h"
#include "domain/models/creator/creator_production_stage.h"
#include "domain/models/creator/custom_fields/creator_custom_field_edits.h"

#include <optional>
#include <vector>

namespace orvel {

// The production stages and the metadata of an idea that goes with them.
class CreatorProductionStageRepository {
public:
    virtual ~CreatorProductionStageRepository() = default;

    // Every stage, archived ones included, by order then sync id.
    virtual std::vector<CreatorProductionStage> loadStages() = 0;
    // The active idea with its stage name; nothing for a missing or archived idea.
    virtual std::optional<CreatorContentIdea> loadIdeaMetadata(qint64 ideaId) = 0;
    // Writes the fields the user changed since `opened`, refusing a change made elsewhere
    // to the same field, and returns the stored idea.
    virtual CreatorContentIdea saveIdeaMetadata(const std::optional<CreatorCustomFieldEdits> &customFields,
                                                const CreatorContentIdea &edited,
                                                const CreatorContentIdea &opened) = 0;
};

} // namespace orvel
