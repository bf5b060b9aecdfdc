#pragma once

#include "providers/container/future_provider.h"
#include "providers/container/provider.h"
#include "providers/container/provider_family.h"
#include "domain/models/creator/custom_fields/creator_custom_field_definition.h"
#include "domain/models/creator/custom_fields/creator_custom_field_scope.h"
#include "domain/repositories/creator_custom_field_store.h"
#include "domain/repositories/creator_workspace_store.h"

#include <memory>
#include <optional>
#include <vector>

namespace orvel {

extern const Provider<std::shared_ptr<CreatorCustomFieldStore>> creatorCustomFieldStoreProvider;
// The custom fields of one kind of record; kept until invalidated.
extern const ProviderFamily<FutureProvider<std::vector<CreatorCustomFieldDefinition>>, CreatorCustomFieldScope>
    creatorCustomFieldDefinitionsProvider;

extern const Provider<std::shared_ptr<CreatorWorkspaceStore>> creatorWorkspaceStoreProvider;
// The template library document; kept until invalidated.
extern const FutureProvider<std::optional<Json>> creatorWorkspaceTemplatesProvider;
// The column layout of one idea's document by the idea's id, or none; kept until invalidated.
extern const ProviderFamily<FutureProvider<std::optional<Json>>, qint64> creatorWorkspaceLayoutProvider;

} // namespace orvel
