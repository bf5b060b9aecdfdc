#pragma once

#include <QtGlobal>
#include <optional>

namespace orvel {

// How the creator commands tell the views that creator data changed.
class CreatorCommandInvalidator {
public:
    virtual ~CreatorCommandInvalidator() = default;

    // Every view of creator data, with the detail of `ideaId` when given, and the focus
    // and calendar views that show creator time.
    virtual void invalidateCreatorData(std::optional<qint64> ideaId) = 0;
    virtual void invalidateCreatorTimeHistory() = 0;
    // The views that show an idea's document.
    virtual void invalidateCreatorDocument(qint64 ideaId) = 0;
};

} // namespace orvel
