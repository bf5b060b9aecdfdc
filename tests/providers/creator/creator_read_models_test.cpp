/*
 * Reads the creator's search, production, collaboration, package and metadata providers through a
 * container and checks what they give with and without stored data. A plain read() sees what a
 * provider has at that moment, so a value found there needed no waiting. loaded() is used where
 * the store's answer has to arrive first. The feature switch is itself loaded from app_settings,
 * so the tests that depend on it store the setting before their first read.
 */
#include "providers/creator/creator_read_model_providers.h"
#include "providers/provider_database.h"
#include "providers/shell/shell_providers.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::loaded;
using testing::ProviderDatabase;
using testing::waitUntil;

// Offsets 0 and 5 with page size 20 make one key, while page sizes 20 and 30 make two. The hashes
// are compared as well, because equal keys with different hashes would miss each other in a hash
// lookup.
TEST(CreatorReadModels, ArchivedPageKeysAreEqualByPageSizeAlone)
{
    const auto key = [](qint64 offset, qint64 pageSize) {
        return ProviderKey::of(CreatorArchivedIdeaPageQuery{offset, pageSize});
    };
    EXPECT_EQ(key(0, 20), key(5, 20));
    EXPECT_EQ(key(0, 20).hash(), key(5, 20).hash());
    EXPECT_FALSE(key(0, 20) == key(0, 30));
}

// Neither needs the database: a container without one gives them at once.
TEST(CreatorReadModels, ABlankSearchAsksNoStore)
{
    // Two spaces and a tab are not an empty string, yet they must count as no search; a query sent
    // to the store could not give a value here.
    ProviderContainer unbound;
    const AsyncValue<CreatorIdeaSearchResult> result = unbound.read(creatorIdeaSearchProvider(u"  \t"_s));
    ASSERT_TRUE(result.hasValue());
    EXPECT_TRUE(result.value().ideas.empty());
    EXPECT_TRUE(result.value().statsByIdea.empty());
}

TEST(CreatorReadModels, SearchStatisticsCoverOnlyTheFoundIdeas)
{
    ProviderDatabase db;
    for (const char *title : {"Kamera testi", "Kamera kurgu", "Podcast"}) {
        db.files.execute(u"INSERT INTO creator_content_ideas (title, status, created_at) "
                         "VALUES (?, 'idea', '2024-02-01T09:00:00.000Z')"_s,
                         {QString::fromUtf8(title)});
    }
    // The leading space and the small k must not matter: both "Kamera" titles match and "Podcast"
    // stays out.
    const auto found = loaded(db.container, creatorIdeaSearchProvider(u" kamera"_s));
    ASSERT_TRUE(found.hasValue());
    QStringList titles;
    for (const CreatorContentIdea &idea : found.value().ideas)
        titles << idea.title();
    // Sorted because the order of the results is not what this test checks.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{u"Kamera kurgu"_s, u"Kamera testi"_s}));
    std::set<qint64> statsIds;
    for (const auto &[id, stats] : found.value().statsByIdea)
        statsIds.insert(id);
    std::set<qint64> foundIds;
    for (const CreatorContentIdea &idea : found.value().ideas)
        foundIds.insert(*idea.id());
    // Comparing whole sets catches both mistakes: a found idea without statistics, and statistics
    // for "Podcast", which was not found.
    EXPECT_EQ(statsIds, foundIds);
}

TEST(CreatorReadModels, TheSwitchedOffWorkspaceGivesEmptyValuesAtOnce)
{
    ProviderDatabase db;
    db.files.execute(u"INSERT INTO app_settings (key, value) VALUES ('orvel_creator_enabled', '0')"_s);
    ProviderContainer &container = db.container;
    // Off before the switch is read, and off after it.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const AsyncValue<std::vector<CreatorProductionStage>> stages = container.read(creatorProductionStagesProvider);
        ASSERT_TRUE(stages.hasValue()) << "no store call to wait for";
        EXPECT_TRUE(stages.value().empty());
        const auto collaborations = container.read(creatorCollaborationWorkspaceProvider);
        ASSERT_TRUE(collaborations.hasValue());
        EXPECT_TRUE(collaborations.value().collaborations.isEmpty());
        const auto packages = container.read(creatorWorkflowPackagesProvider);
        ASSERT_TRUE(packages.hasValue());
        EXPECT_TRUE(packages.value().isEmpty());
        const auto metadata = container.read(creatorIdeaMetadataProvider(1));
        // A value holding an empty optional means the answer is there and is "no metadata", which
        // differs from still loading.
        ASSERT_TRUE(metadata.hasValue());
        EXPECT_FALSE(metadata.value().has_value());
        // Lets the switch's controller read the stored '0', so the second pass meets a switch that
        // is off by setting and not by default.
        testing::settle();
    }
    EXPECT_FALSE(container.read(creatorFeatureProvider));
}

TEST(CreatorReadModels, CollaborationsAndPackagesLoadWhileTheSwitchIsOn)
{
    ProviderDatabase db;
    db.files.execute(u"INSERT INTO app_settings (key, value) VALUES ('orvel_creator_enabled', '1')"_s);
    db.files.execute(u"INSERT INTO creator_collaborations (title, created_at, updated_at) "
                     "VALUES ('Marka', '2024-02-01T09:00:00.000Z', '2024-02-01T09:00:00.000Z')"_s);
    db.files.execute(u"INSERT INTO creator_workflow_packages (sync_id, name, item_count, package_json, created_at, "
                     "updated_at) VALUES ('pkg', 'Paket', 0, '{}', '2024-02-01T09:00:00.000Z', "
                     "'2024-02-01T09:00:00.000Z')"_s);
    // The switch reads as off until its controller has read the setting.
    ASSERT_TRUE(waitUntil([&] { return db.container.read(creatorFeatureProvider); }));
    const auto collaborations = loaded(db.container, creatorCollaborationWorkspaceProvider);
    ASSERT_TRUE(collaborations.hasValue());
    // Asserted rather than expected, since front() on an empty list is undefined.
    ASSERT_EQ(collaborations.value().collaborations.size(), 1);
    EXPECT_EQ(collaborations.value().collaborations.front().title(), u"Marka"_s);
    const auto packages = loaded(db.container, creatorWorkflowPackagesProvider);
    ASSERT_TRUE(packages.hasValue());
    ASSERT_EQ(packages.value().size(), 1);
    EXPECT_EQ(packages.value().front().name, u"Paket"_s);
}

} // namespace
} // namespace orvel
