#pragma once

#include <QtGlobal>

namespace orvel {

// How the production stage commands tell the views that an idea's metadata changed.
class CreatorProductionStageCommandInvalidator {
public:
    virtual ~CreatorProductionStageCommandInvalidator() = default;

    // The idea's metadata and every view that lists ideas.
    virtual void invalidateCreatorIdeaMetadata(qint64 ideaId) = 0;
};

} // namespace orvel
