/*
 * Pins the table registry that decides which tables are synchronised, and the released subset
 * drawn from it, to literal counts, ranks and SQL text. An added or reordered entity type
 * therefore fails here until the numbers are changed with it. The registry is also compared with
 * the tables of a test database. The last two tests check that list, placeholders, arguments and
 * rank expression follow one order, first with all types released and then with one capability
 * held back.
 */
#include "data/planner_test_database.h"
#include "sync/released_sync_entities.h"
#include "sync/sync_entity_registry.h"

#include <QSet>
#include <gtest/gtest.h>
#include <map>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

using Registry = SyncPersistentTableRegistry;

// The four classes add up to the whole: 45 + 2 + 12 + 21 = 80. Fewer types are ranked, 43, than
// there are canonical tables, so the class alone does not make a table an entity type.
TEST(SyncPersistentTableRegistry, CountsTablesByClassAndRanksFortyThreeEntityTypes)
{
    std::map<SyncEntityClassification, int> byClass;
    for (const auto &descriptor : Registry::descriptors())
        ++byClass[descriptor.classification];
    EXPECT_EQ(Registry::descriptors().size(), 80u);
    // The lookup is keyed by name, so two descriptors sharing a name would leave it smaller than
    // the list.
    EXPECT_EQ(Registry::byTableName().size(), 80) << "table names are unique";
    EXPECT_EQ(byClass[SyncEntityClassification::canonicalCapability], 45);
    EXPECT_EQ(byClass[SyncEntityClassification::blockedLocalOnly], 2);
    EXPECT_EQ(byClass[SyncEntityClassification::derived], 12);
    EXPECT_EQ(byClass[SyncEntityClassification::deviceLocal], 21);

    const std::vector<QString> &ordered = Registry::canonicalEntityTypesInDependencyOrder();
    ASSERT_EQ(ordered.size(), 43u);
    EXPECT_EQ(ordered.front(), u"categories"_s);
    EXPECT_EQ(ordered.back(), u"note_links"_s);
    // Ranks must run from 0 to 42 without gaps, because a type's rank is its index in the ordered
    // list.
    for (std::size_t rank = 0; rank < ordered.size(); ++rank)
        EXPECT_EQ(Registry::byTableName()[ordered[rank]].dependencyRank, int(rank)) << ordered[rank].toStdString();
    const auto position = [&](const char16_t *name) {
        return std::ranges::find(ordered, QString::fromUtf16(name)) - ordered.begin();
    };
    EXPECT_LT(position(u"task_recurrence_series"), position(u"routines"));
    EXPECT_LT(position(u"routines"), position(u"tasks"));

    // A known table that travels inside its parent's payload is no entity type of its own.
    EXPECT_EQ(Registry::byTableName()[u"note_blocks"_s].dependencyRank, std::nullopt);
    EXPECT_FALSE(Registry::isCanonicalEntityType(u"note_blocks"_s));
    EXPECT_TRUE(Registry::isCanonicalEntityType(u"creator_platform_goals"_s));
    EXPECT_EQ(describe(SyncEntityClassification::deviceLocal), u"SyncEntityClassification.deviceLocal"_s);
}

TEST(SyncPersistentTableRegistry, TwentyOneTypesNeedOneOfElevenCapabilities)
{
    const auto &capabilities = Registry::requiredCapabilityByEntityType();
    EXPECT_EQ(capabilities.size(), 21);
    // Counted by value: the source maps entity type to capability, and the eleven counts below sum
    // to 21 types.
    std::map<QString, int> typesPerCapability;
    for (const QString &capability : capabilities)
        ++typesPerCapability[capability];
    const std::map<QString, int> expected = {
        {u"task-organization-v1"_s, 4},          {u"task-recurrence-v1"_s, 3},
        {u"creator-production-stages-v1"_s, 1},  {u"creator-collaborations-v1"_s, 2},
        {u"creator-workspace-v1"_s, 1},          {u"creator-platform-time-v1"_s, 1},
        {u"creator-collaboration-links-v1"_s, 2}, {u"creator-workflow-packages-v1"_s, 2},
        {u"creator-custom-fields-v1"_s, 2},      {u"notes-v1"_s, 2},
        {u"notes-links-v1"_s, 1},
    };
    EXPECT_EQ(typesPerCapability, expected);
    for (const QString &type : capabilities.keys())
        EXPECT_TRUE(Registry::isCanonicalEntityType(type)) << type.toStdString();
}

// Every table the schema lays out is in the registry, so no new table escapes the decision
// of whether it is synchronised; and every registered entity type is a table of the schema.
TEST(SyncPersistentTableRegistry, NamesEveryTableOfTheSchema)
{
    PlannerTestDatabase db;
    QSet<QString> schemaTables;
    // Left out are SQLite's own tables and names with at least one more character after the fts
    // prefix, the form in which SQLite's full-text search names its storage tables. A table named
    // exactly creator_content_ideas_fts would still be checked.
    for (const SqlRow &row : db.query(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                      u"'sqlite_%' AND name NOT LIKE 'creator_content_ideas_fts_%'"_s))
        schemaTables.insert(row.text(u"name"_s));
    for (const QString &table : schemaTables)
        EXPECT_TRUE(Registry::byTableName().contains(table)) << table.toStdString();
    // The two loops differ in reach: each schema table must be registered, but in this direction
    // only the ranked entity types are looked up.
    for (const QString &type : Registry::canonicalEntityTypesInDependencyOrder())
        EXPECT_TRUE(schemaTables.contains(type)) << type.toStdString();
}

TEST(ReleasedSyncEntities, AllReleasedInThisBuild)
{
    const ReleasedSyncEntities released;
    EXPECT_EQ(released.tables(), Registry::canonicalEntityTypesInDependencyOrder());
    EXPECT_EQ(released.releaseGatedSqlList(), u"''"_s);
    // The text is the inside of a CASE expression, one WHEN for each released type in list order.
    EXPECT_TRUE(released.dependencyRankSql().startsWith(u"WHEN 'categories' THEN 0 WHEN 'creator_device_categories' THEN 1 "_s));
    EXPECT_TRUE(released.dependencyRankSql().endsWith(u"WHEN 'note_links' THEN 42"_s));
    // The NOT IN condition built from the empty list excludes nothing.
    PlannerTestDatabase db;
    EXPECT_EQ(db.count(u"SELECT COUNT(*) FROM (SELECT 'tasks' AS entity_type) WHERE entity_type NOT IN ("_s
                       + released.releaseGatedSqlList() + u')'),
              1);
}

TEST(ReleasedSyncEntities, ADeferredCapabilityTakesItsTypesOutWithoutGaps)
{
    // Holding back this capability removes its three types: 43 - 3 = 40. Tasks do not depend on it
    // and stay, although the recurrence series is gone.
    const ReleasedSyncEntities released(SyncReleaseGate({u"task-recurrence-v1"_s}));
    ASSERT_EQ(released.tables().size(), 40u);
    EXPECT_FALSE(released.contains(u"task_recurrence_series"_s));
    EXPECT_TRUE(released.contains(u"tasks"_s));
    // Placeholders and arguments have to agree in number and order, since the arguments fill the
    // question marks from left to right.
    EXPECT_EQ(released.where().count(u'?'), 40);
    EXPECT_TRUE(released.where().startsWith(u"entity_type IN (?, ?, "_s));
    EXPECT_EQ(released.whereArgs().size(), 40u);
    EXPECT_EQ(released.whereArgs()[5], SqlValue(u"routines"_s));
    EXPECT_EQ(released.releaseGatedSqlList(),
              u"'task_recurrence_series', 'task_recurrence_overrides', 'task_recurrence_completion_tokens'"_s);
    // Positions in the released list, not ranks: routines (rank 6) is now the sixth, tasks the eighteenth.
    EXPECT_TRUE(released.dependencyRankSql().contains(u"WHEN 'tags' THEN 4 WHEN 'routines' THEN 5 "_s));
    // Renumbering closes the holes the three types leave, so these neighbours still differ by one.
    EXPECT_TRUE(released.dependencyRankSql().contains(u"WHEN 'tasks' THEN 17 WHEN 'task_tag_links' THEN 18 "_s));
    EXPECT_TRUE(released.sqlList().startsWith(u"'categories', 'creator_device_categories', "_s));
}
