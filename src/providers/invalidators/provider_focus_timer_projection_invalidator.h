#pragma once

#include "providers/container/provider_ref.h"
#include "services/focus_timer/focus_timer_projection_invalidator.h"

namespace orvel {

// After a committed session: the focus statistics reload first, then every view that shows
// time on the stopped target's kind.
class ProviderFocusTimerProjectionInvalidator final : public FocusTimerProjectionInvalidator {
public:
    explicit ProviderFocusTimerProjectionInvalidator(ProviderRef ref) : _ref(std::move(ref)) {}

    void afterTimerStopped(std::optional<qint64> creatorIdeaId, const QString &targetTypeText) override;

private:
    ProviderRef _ref;
};

} // namespace orvel
