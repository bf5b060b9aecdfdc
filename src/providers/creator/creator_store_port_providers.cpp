#include "providers/creator/creator_store_port_providers.h"

#include "providers/core_providers.h"
#include "providers/read_models/store_call.h"
#include "data/repositories/sqlite_creator_custom_field_store.h"

namespace orvel {

const Provider<std::shared_ptr<CreatorCustomFieldStore>> creatorCustomFieldStoreProvider(
    "creatorCustomFieldStoreProvider",
    [](ProviderRef &ref) -> std::shared_ptr<CreatorCustomFieldStore> {
        return std::make_shared<SqliteCreatorCustomFieldStore>(*ref.watch(appDatabaseProvider));
    });

const ProviderFamily<FutureProvider<std::vector<CreatorCustomFieldDefinition>>, CreatorCustomFieldScope>
    creatorCustomFieldDefinitionsProvider(
        "creatorCustomFieldDefinitionsProvider",
        storeCallByKey<CreatorCustomFieldScope>(creatorCustomFieldStoreProvider,
                                                [](CreatorCustomFieldStore &fields, CreatorCustomFieldScope scope) {
                                                    return fields.loadDefinitions(scope);
                                                }),
        ProviderLifetime::keepAlive);

} // namespace orvel
