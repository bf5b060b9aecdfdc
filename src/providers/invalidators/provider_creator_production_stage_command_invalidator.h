#pragma once

#include "application/creator/creator_production_stage_command_invalidator.h"
#include "providers/container/provider_ref.h"

#include <QtGlobal>

namespace orvel {

// The CreatorProductionStageCommandInvalidator of the running application: drops the cached values of the
// providers that show the changed data, so the views that watch them reload.
class ProviderCreatorProductionStageCommandInvalidator final : public CreatorProductionStageCommandInvalidator {
public:
    // `ref` is the reference of the command provider that holds this invalidator.
    explicit ProviderCreatorProductionStageCommandInvalidator(ProviderRef ref) : _ref(std::move(ref)) {}

    void invalidateCreatorIdeaMetadata(qint64 ideaId) override;

private:
    ProviderRef _ref;
};

} // namespace orvel
