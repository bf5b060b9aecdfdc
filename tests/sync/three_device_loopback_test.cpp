/*
 * Sends one device's data through a loopback server and checks that two other devices rebuild it
 * exactly. Device A is filled by direct inserts and the notes store and pushes once; B then pulls
 * the changes one after another, while C starts from a snapshot. Afterwards each device encodes
 * its own rows again, and that text must equal what A pushed, which catches values lost or altered
 * on the way into the tables. A also pulls its own changes back, which must alter nothing.
 */
#include "codec/golden_payloads.h"
#include "core/database/sqlite/sql_connection.h"
#include "data/repositories/sqlite_notes_store.h"
#include "domain/document/text_document_content.h"
#include "domain/models/note_link.h"
#include "domain/services/task_tag_identity.h"
#include "loopback_sync_server.h"

#include <QSet>

using namespace orvel;
using namespace orvel::testing;
using namespace Qt::StringLiterals;

namespace {

// Inserts the local row of a golden case, with its golden id, as this device's own data; only
// the table's columns are written, `changes` replace values.
void insertGolden(LoopbackDevice &device, const char *name, const SqlRow &changes = {})
{
    const GoldenPayload &golden = goldenPayload(name);
    // A copy, so that the replacements leave the shared golden case as it is.
    SqlRow row = *golden.row;
    for (const auto &[column, value] : changes.entries())
        row.set(column, value);
    device.db.database().exclusive([&](SqlConnection &c) {
        QSet<QString> columns;
        for (const SqlRow &info : c.query(u"SELECT name FROM pragma_table_info(?)"_s, {golden.entityType}))
            columns.insert(info.text(u"name"_s));
        SqlRow stored;
        for (const auto &[column, value] : row.entries())
            if (columns.contains(column))
                stored.set(column, value);
        c.insert(golden.entityType, stored);
    });
}

// Device A's data: every family the other devices must rebuild alike.
void createEverything(LoopbackDevice &a)
{
    // Rows that others refer to go in first. This category has no parent and takes an id and sync
    // id of its own, so it does not clash with the golden one inserted next.
    insertGolden(a, "category", {{u"id"_s, 4}, {u"sync_id"_s, u"cat-4"_s}, {u"parent_id"_s, nullptr}, {u"name"_s, u"Üst"_s}});
    insertGolden(a, "category", {{u"is_deleted"_s, 0}});
    insertGolden(a, "platform");
    insertGolden(a, "platform", {{u"id"_s, 6}, {u"sync_id"_s, u"a:b"_s}, {u"name"_s, u"Blog"_s}});
    insertGolden(a, "routine");
    a.db.execute(u"INSERT INTO routine_platforms (routine_id, platform_id) VALUES (2, 5), (2, 6)"_s);
    insertGolden(a, "recurrence series");
    insertGolden(a, "recurrence override");
    a.db.execute(u"INSERT INTO tasks (id, sync_id, title, status, created_at, updated_at) "
                 u"VALUES (7, 'task-parent', 'Üst görev', 'active', '2024-03-01T07:00:00.000Z', '2024-03-01T07:00:00.000Z')"_s);
    insertGolden(a, "task occurrence");
    insertGolden(a, "tag", {{u"normalized_name"_s, TaskTagIdentity::normalizeName(u"  Derin İş "_s)}});
    // The link's sync id is derived from the sync ids of task and tag, so the task's is read back
    // from the stored row.
    const QString occurrence = a.db.value(u"SELECT sync_id FROM tasks WHERE id = 41"_s).toText();
    a.db.execute(u"INSERT INTO task_tag_links (sync_id, task_id, tag_id, created_at, updated_at) "
                 u"VALUES (?, 41, 11, '2024-03-02T09:00:00.000Z', '2024-03-02T09:00:00.000Z')"_s,
                 {TaskTagIdentity::relationSyncId(occurrence, u"tag-11"_s)});
    insertGolden(a, "routine time entry");
    // No production stage is created on this device, so the reference to one is cleared.
    insertGolden(a, "content idea", {{u"production_stage_sync_id"_s, nullptr}});
    // Notes are written by their own store: the folder tree, a note in it and its link.
    SqliteNotesStore notes(a.db.database());
    const NotesStoreSession binding = notes.bind();
    const NoteFolder root = notes.createFolder(binding, u"Kök"_s, std::nullopt);
    const NoteFolder folder = notes.createFolder(binding, u"İş"_s, root.id);
    const Json content = parseJson(QString::fromUtf8(goldenPayload("note document").payload)).at("content");
    const NoteDocument note =
        notes.createDocument(binding, TextDocumentContent::fromJson(content), folder.id, u"Haftalık plan"_s);
    // The link id follows from the target and the note, and the row uses it both as id and as
    // sync_id.
    const QString link = NoteLinkTarget(NoteLinkKind::category, u"cat-3"_s).linkId(note.summary.id());
    a.db.execute(u"INSERT INTO note_links (id, sync_id, note_id, category_sync_id) VALUES (?, ?, ?, 'cat-3')"_s,
                 {link, link, note.summary.id()});
    // Cleared to make this a top-level block. The next statement adds block 24 under parent 22, so
    // nesting is covered too.
    insertGolden(a, "idea block with style and table", {{u"parent_id"_s, nullptr}});
    a.db.execute(u"INSERT INTO creator_idea_tasks (id, sync_id, idea_id, parent_id, title, is_completed, block_type, "
                 u"sort_order, created_at) VALUES (24, 'block-24', 21, 22, 'Alt blok', 0, 'todo', 1, "
                 u"'2024-06-01T00:00:00.000Z')"_s);
    insertGolden(a, "single select field definition");
    insertGolden(a, "idea field value");
}

// Every pushed entity's payload as the device encodes it now.
QStringList payloadsOn(LoopbackDevice &device, const std::vector<SyncChange> &pushed)
{
    // This helper and the next write the same form, type/sync id and payload, in the order of the
    // push. The lists can therefore be compared entry by entry, and a difference in key order or
    // number form shows up as well.
    QStringList payloads;
    for (const SyncChange &change : pushed)
        payloads << change.entityType + u'/' + change.syncId + u' ' + device.payloadOf(change.entityType, change.syncId);
    return payloads;
}

QStringList pushedPayloads(const std::vector<SyncChange> &pushed)
{
    QStringList payloads;
    for (const SyncChange &change : pushed)
        payloads << change.entityType + u'/' + change.syncId + u' ' + writeJson(change.payload);
    return payloads;
}

} // namespace

TEST(ThreeDeviceLoopback, WhatOneDeviceCreatesEveryOtherRebuildsToTheSameBytes)
{
    LoopbackSyncServer server;
    LoopbackDevice a(u"device-a"_s);
    createEverything(a);
    const std::vector<SyncChange> pushed = server.push(a);
    QSet<QString> types;
    for (const SyncChange &change : pushed)
        types.insert(change.entityType);
    // Types are counted here, not rows: the two categories count once.
    ASSERT_EQ(types.size(), 16) << QStringList(types.values()).join(u',').toStdString();
    EXPECT_EQ(a.db.count(u"SELECT COUNT(*) FROM sync_outbox"_s), 0);

    LoopbackDevice b(u"device-b"_s);
    const SyncApplyResult onB = server.pullAll(b);
    EXPECT_EQ(onB.appliedCount, int(pushed.size()));
    EXPECT_EQ(onB.ownEchoCount + onB.conflictCount + onB.setAsideCount, 0);
    EXPECT_EQ(onB.touchedEntityTypes, types);
    // The cursor equals the number of changes because this server has received nothing but A's
    // single push.
    EXPECT_EQ(b.apply.currentCursor(), qint64(pushed.size()));
    // Applied changes are never queued back, and every entity carries A's sync id.
    EXPECT_EQ(b.db.count(u"SELECT COUNT(*) FROM sync_outbox"_s), 0);
    EXPECT_EQ(payloadsOn(b, pushed), pushedPayloads(pushed));

    // A's own changes come back only as echoes: nothing applied, its receipts consumed.
    const QStringList beforeEcho = payloadsOn(a, pushed);
    const SyncApplyResult echo = server.pullAll(a);
    EXPECT_EQ(echo.ownEchoCount, int(pushed.size()));
    EXPECT_EQ(echo.appliedCount + echo.conflictCount + echo.setAsideCount, 0);
    EXPECT_EQ(a.db.count(u"SELECT COUNT(*) FROM local_sync_ack_receipts"_s), 0);
    EXPECT_EQ(payloadsOn(a, pushed), beforeEcho);

    // A fresh device restored from the snapshot holds the same payloads.
    LoopbackDevice c(u"device-c"_s);
    const SyncApplyResult onC = server.restore(c);
    EXPECT_EQ(onC.appliedCount, int(pushed.size()));
    EXPECT_EQ(onC.cursor, qint64(pushed.size()));
    // The snapshot's cursor is stored as text, so the expected number is turned into a string
    // first.
    EXPECT_EQ(c.db.value(u"SELECT server_cursor FROM sync_metadata"_s), SqlValue(QString::number(pushed.size())));
    EXPECT_EQ(payloadsOn(c, pushed), pushedPayloads(pushed));
    EXPECT_EQ(c.db.count(u"SELECT COUNT(*) FROM sync_outbox"_s), 0);
}
