#pragma once

#include "application/categories/category_command_invalidator.h"
#include "providers/container/provider_ref.h"

namespace orvel {

// The CategoryCommandInvalidator of the running application: drops the cached values of the
// providers that show the changed data, so the views that watch them reload.
class ProviderCategoryCommandInvalidator final : public CategoryCommandInvalidator {
public:
    // `ref` is the reference of the command provider that holds this invalidator.
    explicit ProviderCategoryCommandInvalidator(ProviderRef ref) : _ref(std::move(ref)) {}

    void invalidateCategoryData() override;

private:
    ProviderRef _ref;
};

} // namespace orvel
