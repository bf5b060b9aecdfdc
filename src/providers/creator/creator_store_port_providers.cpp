/*
 * Supplies the two creator stores over the application database and the cached reads made through
 * them. The read providers do not touch the database themselves: each names a store provider and a
 * small function to call on that store. Templates and layouts come from the same workspace store
 * and are told apart by their text key.
 */
#include "providers/creator/creator_store_port_providers.h"

#include "providers/core_providers.h"
#include "providers/read_models/store_call.h"
#include "data/repositories/sqlite_creator_custom_field_store.h"
#include "data/repositories/sqlite_creator_workspace_store.h"

using namespace Qt::StringLiterals;

namespace orvel {

const Provider<std::shared_ptr<CreatorCustomFieldStore>> creatorCustomFieldStoreProvider(
    "creatorCustomFieldStoreProvider",
    [](ProviderRef &ref) -> std::shared_ptr<CreatorCustomFieldStore> {
        return std::make_shared<SqliteCreatorCustomFieldStore>(*ref.watch(appDatabaseProvider));
    });

// Each scope is a key of its own, so the definitions of one scope load and are cached apart from
// those of another.
const ProviderFamily<FutureProvider<std::vector<CreatorCustomFieldDefinition>>, CreatorCustomFieldScope>
    creatorCustomFieldDefinitionsProvider(
        "creatorCustomFieldDefinitionsProvider",
        storeCallByKey<CreatorCustomFieldScope>(creatorCustomFieldStoreProvider,
                                                [](CreatorCustomFieldStore &fields, CreatorCustomFieldScope scope) {
                                                    return fields.loadDefinitions(scope);
                                                }),
        ProviderLifetime::keepAlive);

const Provider<std::shared_ptr<CreatorWorkspaceStore>> creatorWorkspaceStoreProvider(
    "creatorWorkspaceStoreProvider", [](ProviderRef &ref) -> std::shared_ptr<CreatorWorkspaceStore> {
        return std::make_shared<SqliteCreatorWorkspaceStore>(*ref.watch(appDatabaseProvider));
    });

// There is one template document under a fixed key, so this is a single provider and not a family.
const FutureProvider<std::optional<Json>> creatorWorkspaceTemplatesProvider(
    "creatorWorkspaceTemplatesProvider",
    storeCall(creatorWorkspaceStoreProvider, [](CreatorWorkspaceStore &store) { return store.read(u"templates"_s); }),
    ProviderLifetime::keepAlive);

const ProviderFamily<FutureProvider<std::optional<Json>>, qint64> creatorWorkspaceLayoutProvider(
    "creatorWorkspaceLayoutProvider",
    storeCallByKey<qint64>(creatorWorkspaceStoreProvider,
                           [](CreatorWorkspaceStore &store, qint64 ideaId) {
                               // The key is the prefix followed by the id in decimal, so idea 42
                               // reads "layout:42". Whatever saves a layout has to build the same
                               // key, or this read does not find it.
                               return store.read(u"layout:"_s + QString::number(ideaId));
                           }),
    ProviderLifetime::keepAlive);

} // namespace orvel
