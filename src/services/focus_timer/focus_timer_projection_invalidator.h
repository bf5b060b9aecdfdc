#pragma once

#include <QString>
#include <optional>

namespace orvel {

// Makes the focus statistics and every view that shows time on the stopped target's kind
// load afresh. Called on the thread of the provider container.
class FocusTimerProjectionInvalidator {
public:
    virtual ~FocusTimerProjectionInvalidator() = default;
    virtual void afterTimerStopped(std::optional<qint64> creatorIdeaId, const QString &targetTypeText) = 0;
};

} // namespace orvel
