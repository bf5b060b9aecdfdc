/*
 * Checks how custom field definitions, their values and workflow records are applied, and how a
 * definition edited on both sides is merged. Options are merged and not replaced: an id already
 * stored survives a payload that lacks it. The tests build on their own earlier pages, so the
 * expected option lists depend on the order of the steps. Where a page is refused, the inbox
 * tables are emptied before the following page reuses its event ids.
 */
#include "apply_store_fixture.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

using F = ApplyStoreFixture;

Json options(const QStringList &ids)
{
    // Starting from an explicit array makes an empty id list come out as [] and not as null. The
    // label follows from the id: "b" gets "Etiket b".
    Json list = Json::array();
    for (const QString &id : ids)
        list.push_back({{"id", jsonString(id)}, {"label", jsonString(u"Etiket "_s + id)}, {"is_archived", false}});
    return list;
}

// Gives the ids in stored order, so a comparison checks the order as well as the content. The
// query has no filter and expects a single definition in the table.
QString storedOptionIds(F &f)
{
    QStringList ids;
    for (const Json &option : parseJson(f.db.value(u"SELECT options_json FROM creator_custom_field_definitions"_s).toText()))
        ids << jsonText(option.at("id").get<std::string>());
    return ids.join(u',');
}

} // namespace

TEST(CustomFieldUpserts, ADefinitionKeepsItsTypeAndNeverLosesAnOption)
{
    F f;
    f.apply.applyPage(F::page({F::goldenUpsert("single select field definition", 1, {{"options", options({u"b"_s, u"c"_s})}})}));
    EXPECT_EQ(F::refusal([&] {
                  f.apply.applyPage(F::page({F::goldenUpsert("single select field definition", 2, {{"field_type", "text"}, {"options", Json::array()}})}));
              }),
              u"SyncApplyException: Özel alanın kimliği, kayıt türü veya alan türü değiştirilemez."_s);
    f.db.execute(u"DELETE FROM sync_inbox_items"_s);
    f.db.execute(u"DELETE FROM sync_inbox_page"_s);

    // The stored options are b, c and the payload has c, a. The payload's order comes first and
    // the stored option it lacks is appended, which gives c, a, b.
    f.apply.applyPage(F::page({F::goldenUpsert("single select field definition", 2, {{"name", "Aciliyet"}, {"options", options({u"c"_s, u"a"_s})}})}));
    EXPECT_EQ(f.db.value(u"SELECT name FROM creator_custom_field_definitions"_s), SqlValue(u"Aciliyet"_s));
    EXPECT_EQ(storedOptionIds(f), u"c,a,b"_s);

    // The ids n000 to n199 are exactly 200 and none of them is stored yet. With the kept c, a and
    // b the merged list would have 203, so it is the merge that passes the limit and not the
    // payload.
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << u"n%1"_s.arg(i, 3, 10, QChar(u'0'));
    // Taken as raw text, so the check after the refusal also notices a mere reordering of the
    // options.
    const QString before = f.db.value(u"SELECT options_json FROM creator_custom_field_definitions"_s).toText();
    EXPECT_EQ(F::refusal([&] {
                  f.apply.applyPage(F::page({F::goldenUpsert("single select field definition", 3, {{"options", options(many)}})}));
              }),
              u"SyncApplyException: Birleşen özel alan seçenekleri 200 sınırını aşıyor."_s);
    EXPECT_EQ(f.db.value(u"SELECT options_json FROM creator_custom_field_definitions"_s).toText(), before);
}

TEST(CustomFieldUpserts, AValueMustFitItsDefinitionsScopeAndOptions)
{
    F f;
    const SyncChange idea = F::goldenUpsert("content idea", 1, {{"production_stage_sync_id", nullptr}});
    EXPECT_EQ(F::refusal([&] { f.apply.applyPage(F::page({idea, F::goldenUpsert("idea field value", 2)})); }),
              u"SyncApplyException: Pull ilişkileri çözülemedi: creator_custom_field_values/"_s
                  + QString::fromLatin1(kGoldenFieldValueSyncId));
    f.db.execute(u"DELETE FROM sync_inbox_items"_s);
    f.db.execute(u"DELETE FROM sync_inbox_page"_s);

    // The idea is sent again under event 1 because its first page was refused. The definition is
    // now present, which takes the value past the missing relation, but its scope is "inventory"
    // while the value belongs to an idea.
    f.apply.applyPage(F::page({idea, F::goldenUpsert("single select field definition", 2, {{"scope", "inventory"}})}));
    // The writer's own guard, behind the dependency pass: the value names a field of another scope.
    EXPECT_EQ(F::refusal([&] { f.apply.applyPage(F::page({F::goldenUpsert("idea field value", 3)})); }),
              u"SyncApplyException: Özel alan bu kayıt türüne ait değil."_s);
    f.db.execute(u"DELETE FROM sync_inbox_items"_s);
    f.db.execute(u"DELETE FROM sync_inbox_page"_s);
    // The field is removed directly so that the next page can bring it with its golden scope. The
    // outbox is emptied afterwards, so no local change waits there to meet the remote definition
    // as a conflict.
    f.db.execute(u"DELETE FROM creator_custom_field_definitions"_s);
    f.clearOutbox();

    f.apply.applyPage(F::page({F::goldenUpsert("single select field definition", 3)}));
    // The definition now fits the idea, which leaves the value "low" itself as the reason. Only
    // the start of the message is compared, so its wording is not fixed here.
    EXPECT_EQ(F::refusal([&] { f.apply.applyPage(F::page({F::goldenUpsert("idea field value", 4, {{"value", "low"}})})); })
                  .startsWith(u"SyncApplyException: "_s),
              true);
    f.db.execute(u"DELETE FROM sync_inbox_items"_s);
    f.db.execute(u"DELETE FROM sync_inbox_page"_s);
    f.apply.applyPage(F::page({F::goldenUpsert("idea field value", 4, {{"value", nullptr}})}));
    // In SQLite `||` gives NULL as soon as one side is NULL, so the nullable columns go through
    // `ifnull`. The row must exist with an empty value, point to the idea and have no device.
    EXPECT_EQ(f.db.value(u"SELECT ifnull(value_text, 'null') || '|' || idea_id || '|' || ifnull(device_id, 'null') "
                         u"FROM creator_custom_field_values"_s),
              SqlValue(u"null|"_s + QString::number(f.db.value(u"SELECT id FROM creator_content_ideas"_s).toInteger())
                       + u"|null"_s));
}

TEST(CustomFieldUpserts, AWorkflowApplicationReceivedTwiceIsOneRow)
{
    F f;
    f.apply.applyPage(F::page({F::goldenUpsert("workflow package", 1), F::goldenUpsert("workflow application", 2)}));
    // The same application arrives under a new event id. The count of 1 below shows that it is
    // recognised by its content and not by the event.
    f.apply.applyPage(F::page({F::goldenUpsert("workflow application", 3)}));
    EXPECT_EQ(f.db.value(u"SELECT COUNT(*) || '|' || max(target_sync_id) FROM creator_workflow_applications"_s),
              SqlValue(u"1|stage-1"_s));
    EXPECT_EQ(f.db.value(u"SELECT item_count || '|' || name FROM creator_workflow_packages"_s),
              SqlValue(u"3|Video düzeni"_s));
}

TEST(CustomFieldConflicts, ALocalEditKeepsItsOptionsAndTakesTheRemoteOnesBeside)
{
    F f;
    f.apply.applyPage(F::page({F::goldenUpsert("single select field definition", 1, {{"options", options({u"b"_s, u"l"_s})}})}));
    // The cases run in order on one database, and each starts from the options the one before it
    // left: b,l then b,l,m then b,l,m,x. The remote change is dated 10:00. A local edit is kept
    // when it is not older or when the remote list lacks a stored option; here the local order
    // stays and new remote options are appended.
    struct Case {
        const char *name;
        QString localChangedAt;
        QStringList remoteOptions;
        bool keepsLocal;
        QString storedOptions;
    } cases[] = {
        {"a local option the remote lacks", u"2024-05-01T09:00:00.000Z"_s, {u"b"_s, u"m"_s}, true, u"b,l,m"_s},
        {"a local edit not older", u"2024-05-01T10:00:00.000Z"_s, {u"b"_s, u"l"_s, u"x"_s}, true, u"b,l,m,x"_s},
        {"an older local edit with every option remote", u"2024-05-01T09:00:00.000Z"_s,
         {u"b"_s, u"l"_s, u"m"_s, u"x"_s, u"y"_s}, false, u"b,l,m,x,y"_s},
    };
    qint64 event = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A kept local edit leaves its outbox row behind. Clearing it first means the count below
        // sees just this case's row.
        f.clearOutbox();
        f.queue(u"creator_custom_field_definitions"_s, u"field-1"_s, u"upsert"_s, c.localChangedAt);
        const SyncApplyResult result = f.apply.applyPage(F::page(
            {F::goldenUpsert("single select field definition", event++, {{"options", options(c.remoteOptions)}})}));
        EXPECT_EQ(result.conflictCount, c.keepsLocal ? 1 : 0);
        EXPECT_EQ(f.rows(u"sync_outbox"_s), c.keepsLocal ? 1 : 0);
        EXPECT_EQ(storedOptionIds(f), c.storedOptions);
    }
    // The third case reports a conflict count of 0 yet still leaves a record, so the table holds
    // three rows, the last one "remote_won".
    EXPECT_EQ(f.db.value(u"SELECT group_concat(resolution) FROM sync_conflicts"_s),
              SqlValue(u"local_pending,local_pending,remote_won"_s));
}
