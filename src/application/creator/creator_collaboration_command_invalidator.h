#pragma once

namespace orvel {

// How the collaboration commands tell the views that collaborations changed.
class CreatorCollaborationCommandInvalidator {
public:
    virtual ~CreatorCollaborationCommandInvalidator() = default;
    virtual void invalidateCreatorCollaborations() = 0;
};

} // namespace orvel
