#pragma once

#include "application/creator/creator_command_invalidator.h"
#include "providers/container/provider_ref.h"

#include <QtGlobal>
#include <optional>

namespace orvel {

// The CreatorCommandInvalidator of the running application: drops the cached values of the
// providers that show the changed data, so the views that watch them reload.
class ProviderCreatorCommandInvalidator final : public CreatorCommandInvalidator {
public:
    // `ref` is the reference of the command provider that holds this invalidator.
    explicit ProviderCreatorCommandInvalidator(ProviderRef ref) : _ref(std::move(ref)) {}

    void invalidateCreatorData(std::optional<qint64> ideaId) override;
    void invalidateCreatorDocument(qint64 ideaId) override;
    void invalidateCreatorTimeHistory() override;

private:
    ProviderRef _ref;
};

} // namespace orvel
