/*
 * Loads the template library and the layouts of single ideas through their providers, then writes
 * a layout straight to the store. That write goes past the providers, so the container keeps
 * giving its earlier answer until the layouts are invalidated.
 */
#include "providers/creator/creator_store_port_providers.h"
#include "providers/provider_database.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::loaded;
using testing::ProviderDatabase;

// The library and each layout stay loaded after their screens stop watching them, and read
// the store again once invalidated.
TEST(CreatorWorkspaceProviders, TheLibraryAndLayoutsReadTheStoreUntilInvalidated)
{
    ProviderDatabase db;
    db.files.execute(u"INSERT INTO creator_content_ideas (title, status, created_at) "
                     "VALUES ('Video', 'idea', '2024-02-01T09:00:00.000Z')"_s);
    const qint64 idea = db.files.count(u"SELECT id FROM creator_content_ideas"_s);

    const auto library = loaded(db.container, creatorWorkspaceTemplatesProvider);
    ASSERT_TRUE(library.hasValue());
    EXPECT_EQ(writeJson(*library.value()), u"{\"version\":1,\"templates\":[]}"_s);
    const auto none = loaded(db.container, creatorWorkspaceLayoutProvider(idea));
    // Having a value that is std::nullopt means the load finished and found no layout, not that it
    // is still running.
    ASSERT_TRUE(none.hasValue());
    EXPECT_EQ(none.value(), std::nullopt);

    const auto store = db.container.read(creatorWorkspaceStoreProvider);
    store->write(u"layout:"_s + QString::number(idea), Json{{"count", 2}, {"weights", {1, 3}}}, std::nullopt);
    EXPECT_EQ(db.container.read(creatorWorkspaceLayoutProvider(idea)).value(), std::nullopt) << "kept, not re-read";

    // No idea is named, so the layouts are invalidated as a family; the neighbouring id read at
    // the end still finds nothing, because each layout is stored under its own idea's key.
    db.container.ref().invalidate(creatorWorkspaceLayoutProvider);
    const auto layout = loaded(db.container, creatorWorkspaceLayoutProvider(idea));
    ASSERT_TRUE(layout.hasValue());
    ASSERT_TRUE(layout.value());
    EXPECT_EQ(writeJson((*layout.value())["weights"]), u"[1,3]"_s);
    EXPECT_EQ(loaded(db.container, creatorWorkspaceLayoutProvider(idea + 1)).value(), std::nullopt);
}

} // namespace
} // namespace orvel
