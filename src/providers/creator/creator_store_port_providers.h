#pragma once

#include "providers/container/future_provider.h"
#include "providers/container/provider.h"
#include "providers/container/provider_family.h"
#include "domain/models/creator/custom_fields/creator_custom_field_definition.h"
#include "domain/models/creator/custom_fields/creator_custom_field_scope.h"
#include "domain/repositories/creator_custom_field_store.h"

#include <memory>
#include <vector>

namespace orvel {

extern const Provider<std::shared_ptr<CreatorCustomFieldStore>> creatorCustomFieldStoreProvider;
// The custom fields of one kind of record; kept until invalidated.
extern const ProviderFamily<FutureProvider<std::vector<CreatorCustomFieldDefinition>>, CreatorCustomFieldScope>
    creatorCustomFieldDefinitionsProvider;

} // namespace orvel
