/*
 * Applies creator entities from golden payloads and checks what ends up in the tables: templates,
 * platform and device links, inventory categories, progress events, idea blocks and idea stages. A
 * test first applies a page or snapshot that sets the starting state, then sends a variant of the
 * same record under a later event id. Variants that cannot be applied are either thrown as an
 * exception, which stops the page, or set aside and counted in the result. After a thrown refusal
 * the tests empty the inbox tables before they send the next page.
 */
#include "snapshot_fixture.h"
#include "core/database/schema/creator_relation_identity.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

using F = ApplyStoreFixture;

// An idea without a stage and its two blocks, the first with a table, a style and a format run.
std::vector<SyncChange> ideaWithBlocks()
{
    // The stage and the first block's parent are set to null, so the three changes need nothing
    // from outside the list. The idea has the lowest event id because the blocks refer to it.
    return {F::goldenUpsert("content idea", 1, {{"production_stage_sync_id", nullptr}}),
            F::goldenUpsert("idea block with style and table", 2, {{"parent_task_sync_id", nullptr}}),
            F::goldenUpsert("idea block without optional keys", 3)};
}

} // namespace

TEST(CreatorUpserts, ATemplateTravelsWithItsLayoutBesideItAndIsStoredWithTheLayoutInside)
{
    SnapshotFixture f;
    const GoldenPayload &golden = goldenPayload("seeded template with layout");
    // Staging alone does not finish the work: the applied count comes from `finalizeSnapshot`,
    // which is given the fixture's `start`.
    f.stage({{F::goldenUpsert("seeded template with layout", 1)}});
    EXPECT_EQ(f.apply.finalizeSnapshot(f.start).appliedCount, 1);
    const SqlRow stored = f.db.query(u"SELECT * FROM creator_workspace_documents"_s).front();
    // Both documents are parsed and written in canonical form, so a difference in key order or
    // spacing does not fail the comparison. The check of the encoded payload below is stricter and
    // compares bytes.
    EXPECT_EQ(writeCanonicalJson(parseJson(stored.text(u"document_json"_s))),
              writeCanonicalJson(parseJson(golden.row->text(u"document_json"_s))));
    EXPECT_EQ(stored.value(u"package_seed"_s), SqlValue(1));
    // Sent again from this device, it is the payload that arrived, byte for byte.
    EXPECT_EQ(writeJson(F::encode(u"creator_workspace_documents"_s, stored)).toStdString(), std::string(golden.payload));
}

TEST(CreatorUpserts, ALinkWaitsForBothParentsAndIsWrittenOnce)
{
    F f;
    // The id of a link is computed from its table and the sync ids of its two ends, so the same
    // pair gives the same id wherever the link is made.
    const QString link = canonicalCreatorRelationSyncId(u"creator_platform_devices"_s, u"plat-5"_s, u"dev-23"_s);
    const Json relation = {{"payload_version", 1},
                           {"sync_id", jsonString(link)},
                           {"platform_sync_id", "plat-5"},
                           {"device_sync_id", "dev-23"}};
    // The link comes first and waits for both parents.
    f.apply.applyPage(F::page({F::upsert(u"creator_platform_devices"_s, relation, 2),
                               F::goldenUpsert("device", 3, {{"category_sync_id", nullptr}}),
                               F::goldenUpsert("platform", 4)}));
    // The same link comes again as event 5. Count and id are read as one text, so "1|" followed by
    // the link id shows that no second row was made.
    f.apply.applyPage(F::page({F::upsert(u"creator_platform_devices"_s, relation, 5)}));
    EXPECT_EQ(f.db.value(u"SELECT COUNT(*) || '|' || max(sync_id) FROM creator_platform_devices"_s),
              SqlValue(u"1|"_s + link));

}

TEST(CreatorUpserts, InventoryCategoryNamesClashOnlyAcrossSyncIdsAndAsciiCase)
{
    F f;
    f.apply.applyPage(F::page({F::goldenUpsert("device category", 1, {{"name", "Kamera"}})}));
    try {
        // The names differ only in ASCII case and the sync ids differ, which makes this a clash
        // between two records and not a rename.
        f.apply.applyPage(F::page({F::goldenUpsert("device category", 2, {{"sync_id", "devcat-2"}, {"name", "KAMERA"}})}));
        ADD_FAILURE() << "the clash went through";
    } catch (const CreatorCategoryNameConflictException &error) {
        EXPECT_EQ(error.categoryName(), u"KAMERA"_s);
    }
    // The next page uses event 2 again with other content, so what was staged for the refused page
    // is removed first.
    f.db.execute(u"DELETE FROM sync_inbox_items"_s);
    f.db.execute(u"DELETE FROM sync_inbox_page"_s);
    // Without a changed sync id this is the first category under a new spelling. `group_concat`
    // would list a second row too, so the bare "KAMERA" proves that the row was renamed in place.
    f.apply.applyPage(F::page({F::goldenUpsert("device category", 2, {{"name", "KAMERA"}})}));
    EXPECT_EQ(f.db.value(u"SELECT group_concat(name) FROM creator_device_categories"_s), SqlValue(u"KAMERA"_s));
}

TEST(CreatorUpserts, AProgressEventOnlyConvergesInTime)
{
    F f;
    f.apply.applyPage(F::page({F::goldenUpsert("platform", 1),
                               F::goldenUpsert("platform goal", 2, {{"routine_sync_id", nullptr}}),
                               F::goldenUpsert("goal progress event", 3)}));
    // Nothing but `created_at` is changed from the golden event, and the stored time follows it.
    f.apply.applyPage(F::page({F::goldenUpsert("goal progress event", 4, {{"created_at", "2024-05-07T07:00:00.001Z"}})}));
    EXPECT_EQ(f.db.value(u"SELECT created_at FROM creator_platform_goal_progress_events"_s),
              SqlValue(u"2024-05-07T07:00:00.001Z"_s));

    // 10:00:00.001+03:00 is the same moment as the stored 07:00:00.001Z, so the time matches and
    // the conflict comes from the delta alone: -3 against the stored -2. The change is set aside,
    // and `applyPage` returns normally.
    const SyncApplyResult refused = f.apply.applyPage(F::page({F::goldenUpsert(
        "goal progress event", 5, {{"delta", -3}, {"created_at", "2024-05-07T10:00:00.001+03:00"}})}));
    EXPECT_EQ(refused.setAsideCount, 1);
    EXPECT_TRUE(f.settings(u"sync.set-aside-change.v1."_s)
                    .join(u'\n')
                    .contains(u"creator_platform_goal_progress_events/goal-event-50 değiştirilemez ilerleme olayıyla "
                              u"çakışıyor (timestamp eşleşmesi: true)."_s));
    EXPECT_EQ(f.db.value(u"SELECT delta FROM creator_platform_goal_progress_events"_s), SqlValue(-2));
}

TEST(CreatorUpserts, ABlockKeepsWhatItsPayloadLeavesOutAndStaysInItsIdeaAndTree)
{
    F f;
    EXPECT_EQ(f.apply.applyPage(F::page(ideaWithBlocks())).appliedCount, 3);
    const SqlValue format = f.db.value(u"SELECT text_format FROM creator_idea_tasks WHERE sync_id = 'block-22'"_s);
    ASSERT_TRUE(format.isText());

    // Without a format key the stored runs move onto the new title; without a table key the table stays.
    Json retitled = F::golden("idea block with style and table", {{"parent_task_sync_id", nullptr}, {"title", "Merhaba güzel dünya"}});
    // An absent key and a null value mean different things to the store. Erasing the keys says
    // that the sender gave no word on them, so the stored values remain.
    retitled.erase("text_format");
    retitled.erase("table_data");
    f.apply.applyPage(F::page({F::upsert(u"creator_idea_tasks"_s, retitled, 4)}));
    const SqlRow stored =
        f.db.query(u"SELECT text_format, table_data FROM creator_idea_tasks WHERE sync_id = 'block-22'"_s).front();
    EXPECT_EQ(parseJson(stored.text(u"text_format"_s)).at("runs"), parseJson(format.toText()).at("runs"));
    EXPECT_TRUE(stored.value(u"table_data"_s).isText());

    // This starts from `retitled`, so it has no table key either. The stored table would stay
    // under the new block type, and that combination is refused.
    Json todo = retitled;
    todo["block_type"] = "todo";
    struct Case {
        const char *name;
        SyncChange change;
        QString error;
    } cases[] = {
        {"a kept table under a todo", F::upsert(u"creator_idea_tasks"_s, todo, 6),
         u"Tablo içeren blok düz görevle değiştirilemez."_s},
        {"another idea", F::goldenUpsert("idea block without optional keys", 6, {{"idea_sync_id", "idea-25"}}),
         u"creator_idea_tasks/block-24 farklı bir içerik fikrine taşınamaz."_s},
        {"under its own child",
         F::goldenUpsert("idea block with style and table", 6, {{"parent_task_sync_id", "block-24"}}),
         u"Creator çalışma bloğu döngüsü reddedildi: block-22."_s},
    };
    // The second idea is applied before the cases, so the move to "idea-25" is refused as a move
    // and not for a missing parent. In the last case block-24 already sits under block-22, and the
    // new parent would close the circle 22, 24, 22.
    f.apply.applyPage(F::page({F::goldenUpsert("content idea without stage column", 5)}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(F::refusal([&] { f.apply.applyPage(F::page({c.change})); }), u"SyncApplyException: "_s + c.error);
        // The cases share event id 6, so the staging is emptied after each of them.
        f.db.execute(u"DELETE FROM sync_inbox_items"_s);
        f.db.execute(u"DELETE FROM sync_inbox_page"_s);
    }
}

TEST(CreatorUpserts, AnIdeaFromAnOlderDeviceKeepsItsStageOnlyWhileItsStatusStays)
{
    F f;
    const Json staged = {{"production_stage_sync_id", "stage-2"}, {"status", "production"}};
    f.apply.applyPage(F::page({F::goldenUpsert("production stage without seed column", 1),
                               F::goldenUpsert("content idea", 2, staged)}));
    Json older = F::golden("content idea", staged);
    // A payload without the stage key stands for a device that does not know the column. While the
    // status is still "production", "stage-2" is kept.
    older.erase("production_stage_sync_id");
    f.apply.applyPage(F::page({F::upsert(u"creator_content_ideas"_s, older, 3)}));
    EXPECT_EQ(f.db.value(u"SELECT production_stage_sync_id FROM creator_content_ideas"_s), SqlValue(u"stage-2"_s));
    // The new status no longer fits the kept stage, and the payload names no other, so the stage
    // becomes NULL.
    older["status"] = "published";
    f.apply.applyPage(F::page({F::upsert(u"creator_content_ideas"_s, older, 4)}));
    EXPECT_EQ(f.db.value(u"SELECT production_stage_sync_id FROM creator_content_ideas"_s), SqlValue());
}
