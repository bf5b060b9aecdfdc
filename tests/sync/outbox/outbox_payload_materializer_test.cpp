/*
 * Checks the JSON payload an outbox row gets when it is claimed, and what happens when one cannot
 * be built. The first three tests fill planner tables, have rows queued by triggers, by activation
 * or by hand, and then look at the payloads or the stored error after one claim. The last test
 * calls the materializer directly inside one exclusive block, because it compares the rows written
 * between two passes. Each test starts on its own fixture, so local ids and queue contents do not
 * carry over.
 */
#include "outbox_store_fixture.h"

#include "core/utils/json.h"
#include "sync/codec/canonical_payload_exception.h"
#include "sync/outbox/outbox_payload_materializer.h"

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;
using std::chrono::seconds;

namespace {

// The claimed payload of each entity key, parsed.
std::map<QString, Json> claimedPayloads(OutboxStoreFixture &f)
{
    // Keyed by entity key alone, without the type: two claimed rows of different types with the
    // same key would overwrite each other, so a test must give its rows distinct sync ids.
    std::map<QString, Json> payloads;
    // The claim leases what it returns for 300 seconds, so a second call at the same fixture time
    // would not see these rows again; call it once and keep the map.
    for (const SyncOutboxEntry &entry : f.store.claim(100, seconds(300)).entries)
        payloads[entry.entityKey()] = parseJson(entry.payloadJson());
    return payloads;
}

// The quotes are part of the value: it is spliced into SQL text with arg() and must not be passed
// as a bound parameter.
const char *const kCreated = "'2024-03-04T10:00:00.000Z'";

} // namespace

// The relations a payload carries come from child rows and other tables: the inventory
// category of a device, the goal of a progress event, a routine's platforms in id order. The
// category, a platform and the goal share their local id, which names a row in each table.
TEST(OutboxPayloadMaterializer, CarriesTheSyncIdsOfRelatedRows)
{
    // No account is bound yet while the rows go in; the activation further down queues them in one
    // go.
    OutboxStoreFixture f;
    const QString created = QString::fromLatin1(kCreated);
    f.db.execute(u"INSERT INTO creator_device_categories (id, name, created_at, sync_id) VALUES (3, 'Kamera', %1, 'dc-3')"_s.arg(created));
    f.db.execute(u"INSERT INTO creator_devices (id, name, created_at, category_id, sync_id) VALUES (1, 'A7', %1, 3, 'dev-1')"_s.arg(created));
    f.db.execute(u"INSERT INTO creator_platforms (id, name, created_at, sync_id) VALUES (3, 'YouTube', %1, 'plat-3'), "
                 u"(7, 'Twitch', %1, 'plat-7')"_s.arg(created));
    // Category, platform and goal now all have local id 3 but different sync id prefixes, so a
    // lookup in the wrong table would show up as a wrong prefix, for example plat-3 where dc-3 is
    // expected.
    f.db.execute(u"INSERT INTO creator_platform_goals (id, platform_id, name, period, target_count, created_at, updated_at, "
                 u"sync_id) VALUES (3, 3, 'Video', 'weekly', 2, %1, %1, 'goal-3')"_s.arg(created));
    f.db.execute(u"INSERT INTO creator_platform_goal_progress_events (goal_id, period_start, delta, created_at, sync_id) "
                 u"VALUES (3, '2024-03-04', 1, %1, 'event-1')"_s.arg(created));
    f.db.execute(u"INSERT INTO routines (id, title, created_at, sync_id) VALUES (5, 'Yürüyüş', %1, 'routine-5'), "
                 u"(6, 'Okuma', %1, 'routine-6')"_s.arg(created));
    // Platform 7 is linked before platform 3, so the expected order plat-3, plat-7 cannot come
    // from the order of insertion.
    f.db.execute(u"INSERT INTO routine_platforms (routine_id, platform_id) VALUES (5, 7), (5, 3)"_s);
    f.store.activateForAccount(u"acc"_s);

    const std::map<QString, Json> payloads = claimedPayloads(f);
    EXPECT_EQ(payloads.at(u"dev-1"_s)["category_sync_id"], "dc-3");
    EXPECT_EQ(payloads.at(u"event-1"_s)["goal_sync_id"], "goal-3");
    EXPECT_EQ(payloads.at(u"goal-3"_s)["platform_sync_id"], "plat-3");
    EXPECT_EQ(payloads.at(u"routine-5"_s)["platform_sync_ids"], Json::array({"plat-3", "plat-7"}));
    // A routine without platforms carries an empty array, not null.
    EXPECT_EQ(payloads.at(u"routine-6"_s)["platform_sync_ids"], Json::array());
}

// Zero, a fraction and an object in place of an array are each refused with the same message. The
// refusal does not leave the claim as an exception: the claim comes back empty and the text is
// found in the row's last_error.
TEST(OutboxPayloadMaterializer, RefusesRelationListsThatAreNotPositiveIds)
{
    struct Case {
        const char *categoryIds;
        QString message;
    };
    const Case cases[] = {
        {"[0]", u"categories ilişki listesi pozitif tam sayılar içermeli."_s},
        {"[1.5]", u"categories ilişki listesi pozitif tam sayılar içermeli."_s},
        {"{\"id\":1}", u"categories ilişki listesi pozitif tam sayılar içermeli."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.categoryIds);
        OutboxStoreFixture f;
        // Binding comes before the insert so that the insert itself queues the goal; nothing else
        // is in the queue, which is why the last query needs no filter.
        f.db.bindAccount();
        f.db.execute(u"INSERT INTO focus_weekly_goals (week_start, category_ids, created_at, updated_at) "
                     u"VALUES ('2024-03-04', ?, %1, %1)"_s.arg(QString::fromLatin1(kCreated)),
                     {QString::fromLatin1(c.categoryIds)});
        EXPECT_TRUE(f.store.claim(100, seconds(300)).entries.empty());
        EXPECT_EQ(f.db.value(u"SELECT last_error FROM sync_outbox"_s), SqlValue(c.message));
    }
}

// The note's content is put together from two places: columns_json gives the columns, and
// note_blocks gives the blocks placed in them. Comparing written text rather than parsed values
// also pins the order of keys and the form of numbers.
TEST(OutboxPayloadMaterializer, BuildsANoteFromItsColumnsAndBlocks)
{
    OutboxStoreFixture f;
    const QString created = QString::fromLatin1(kCreated);
    // Both notes get one column c1 of weight 1.0, and ?1 serves as local id and sync id alike. The
    // weight must come out as 1.0, not as 1.
    for (const char16_t *note : {u"note-1", u"note-2"})
        f.db.execute(u"INSERT INTO note_documents (id, sync_id, title, title_search, revision, columns_json, created_at, "
                     u"updated_at) VALUES (?1, ?1, 'Plan', 'plan', 1, '[{\"id\":\"c1\",\"weight\":1.0}]', %1, %1)"_s.arg(created),
                     {QString::fromUtf16(note)});
    const QString block = uR"({"id":"b1","depth":0,"text":"Merhaba","type":"paragraph","completed":false,"created_at":"2024-03-04T10:00:00.000Z","format":{"version":1,"heading":0,"runs":[]},"table_data":null})"_s;
    // There is no column list, so the values depend on the order of the table's columns. The block
    // belongs to note-1 and column c1; its JSON is expected back unchanged, character for
    // character.
    f.db.execute(u"INSERT INTO note_blocks VALUES ('b1', 'note-1', 'c1', 0, ?, 'merhaba')"_s, {block});
    f.queue(u"note_documents"_s, u"note-1"_s);
    f.queue(u"note_documents"_s, u"note-2"_s);

    const std::map<QString, Json> payloads = claimedPayloads(f);
    EXPECT_EQ(writeJson(payloads.at(u"note-1"_s)["content"]),
              uR"({"version":1,"columns":[{"id":"c1","weight":1.0,"blocks":[)"_s + block + u"]}]}"_s);
    // A column without blocks is still sent, with an empty list.
    EXPECT_EQ(writeJson(payloads.at(u"note-2"_s)["content"]), uR"({"version":1,"columns":[{"id":"c1","weight":1.0,"blocks":[]}]})"_s);
}

// Deletes read no local table; a payload already stored is not written again.
TEST(OutboxPayloadMaterializer, WritesOnlyPayloadsThatChanged)
{
    OutboxStoreFixture f;
    f.db.bindAccount();
    f.db.insertCategory(u"İş"_s);
    // No category has the key gone, so a delete that looked for its row would find none.
    const qint64 removed = f.queue(u"categories"_s, u"gone"_s, u"delete"_s);
    SqlRow upsert = f.db.query(u"SELECT * FROM sync_outbox WHERE operation = 'upsert'"_s).front();
    const SqlRow deletion = f.outboxRow(removed);
    // Built directly instead of through the store, so that neither leases nor retry states play a
    // part.
    const OutboxPayloadMaterializer materializer{ReleasedSyncEntities()};
    f.db.database().exclusive([&](SqlConnection &db) {
        // Results are read by position: index 0 belongs to the upsert, index 1 to the deletion.
        const std::vector<MaterializedOutboxRow> first = materializer.materialize(db, {upsert, deletion});
        EXPECT_EQ(first[1].row.text(u"payload_json"_s), u"null"_s);
        EXPECT_EQ(first[1].row.value(u"payload_is_canonical"_s), SqlValue(1));
        // The copy from before the first pass still holds the old payload. The second pass needs
        // the row as now stored, or it would have something to write.
        upsert = db.query(u"SELECT * FROM sync_outbox WHERE id = ?"_s, {upsert.value(u"id"_s)}).front();
        EXPECT_EQ(upsert.text(u"payload_json"_s), first[0].row.text(u"payload_json"_s));
        // SQLite's total_changes() counts for one connection since it was opened, so both readings
        // have to be made on the same connection; equal numbers mean the second pass changed no
        // row.
        const qint64 before = db.query(u"SELECT total_changes() AS n"_s).front().integer(u"n"_s);
        const std::vector<MaterializedOutboxRow> again =
            materializer.materialize(db, {upsert, db.query(u"SELECT * FROM sync_outbox WHERE id = ?"_s, {removed}).front()});
        EXPECT_EQ(db.query(u"SELECT total_changes() AS n"_s).front().integer(u"n"_s), before);
        EXPECT_EQ(again[0].row.text(u"payload_json"_s), first[0].row.text(u"payload_json"_s));
        // The conflict record takes the payload as text, an upsert whose row is gone as no
        // payload, and a refusal as the error it is.
        EXPECT_EQ(materializer.captureConflictPayload(db, upsert), first[0].row.text(u"payload_json"_s));
        // Only the copy in memory gets a key that matches no category; the stored outbox row is
        // left alone.
        SqlRow missing = upsert;
        missing.set(u"entity_key"_s, u"nowhere"_s);
        EXPECT_EQ(materializer.captureConflictPayload(db, missing), u"null"_s);
        // The row passed in still carries its good payload from before, so the error shows that
        // the capture encodes the category afresh from its table and does not hand back the stored
        // text.
        db.execute(u"UPDATE categories SET created_at = 'dün'"_s);
        EXPECT_EQ(errorMessageOf<CanonicalPayloadCodecException>([&] { materializer.captureConflictPayload(db, upsert); }),
                  u"categories.created_at geçerli bir ISO 8601 tarih-saat olmalı."_s);
    });
}
