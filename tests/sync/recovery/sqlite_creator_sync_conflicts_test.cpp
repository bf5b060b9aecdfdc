/*
 * Stores remote sync changes as conflicts that were not applied, then lists, previews and copies
 * them through one SqliteCreatorSyncConflicts object. A test builds wire payloads against the
 * fixture's stored idea, passes them through refuse(), and hands the returned list item to read()
 * or createCopy(). The item therefore ties a listing to a later read, and the last test changes
 * the database between those two steps. Previews are compared with the local document, because a
 * payload often tells only part of what a document holds.
 */
#include "sync/recovery/sqlite_creator_sync_conflicts.h"

#include "core/database/sqlite/sql_transaction.h"
#include "core/errors/errors.h"
#include "data/repositories/document_recovery_fixture.h"
#include "data/repositories/sqlite_creator_sync_recovery.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

// The base fixture supplies the database, the clock and a stored idea with three blocks: intro,
// its child, and edit. Tests here may change those rows directly with SQL, so expected values that
// depend on local data must be read after such a change.
class CreatorSyncConflictsTest : public testing::DocumentRecoveryTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the next two lines use the database and the
        // stored idea.
        DocumentRecoveryTest::SetUp();
        db.bindAccount();
        ideaSyncId = storedIdea().syncId().value();
    }

    // A change whose payload is the wire text `payload`.
    SyncChange change(const QString &entityType, const QString &syncId, const QString &payload,
                      const QString &operation = u"upsert"_s)
    {
        // An empty text is not JSON, so it becomes a default Json value instead of going through
        // parseJson. The delete change in the tests below takes this path.
        return remoteChange(entityType, syncId, payload.isEmpty() ? Json() : parseJson(payload), operation);
    }
    SyncChange renamed(const QString &title)
    {
        // The title is pasted into the JSON without escaping, so it must not contain a quote or a
        // backslash.
        return change(u"creator_content_ideas"_s, ideaSyncId,
                      u"{\"payload_version\":1,\"sync_id\":\""_s + ideaSyncId + u"\",\"title\":\""_s + title
                          + u"\",\"markdown_body\":\"uzak gövde\",\"status\":\"idea\",\"planned_date\":null,"
                            "\"is_completed\":false,\"is_critical\":false,\"is_deleted\":false,"
                            "\"created_at\":\"2024-03-01T09:00:00.000Z\"}"_s);
    }
    // The changes as refused in one apply transaction; the newest conflict's item.
    CreatorStoredSyncConflictItem refuse(const std::vector<SyncChange> &changes)
    {
        db.database().exclusive([&](SqlConnection &connection) {
            // All changes of one call share a transaction. The recovery object has to be finished
            // before the commit, so that whatever finish() writes belongs to the same transaction
            // as the retained changes.
            SqlTransaction transaction(connection);
            auto recovery = SqliteCreatorSyncRecovery::begin(db.database(), connection, clock);
            for (const SyncChange &remote : changes)
                recovery->retainUnapplied(remote);
            recovery->finish();
            transaction.commit();
        });
        // Page one lists the newest conflict first, so front() belongs to the last change passed
        // in. At least one conflict must exist by now, because front() on an empty list is
        // undefined.
        return conflicts.page().items.front();
    }
    static std::vector<qint64> ids(const CreatorStoredSyncConflictPage &page)
    {
        std::vector<qint64> listed;
        for (const auto &item : page.items)
            listed.push_back(item.id);
        return listed;
    }

    // Built together with the fixture, before SetUp() runs. It can take db and clock here because
    // base class members are constructed before the members of the derived class.
    SqliteCreatorSyncConflicts conflicts{db.database(), clock};
    QString ideaSyncId;
};

TEST_F(CreatorSyncConflictsTest, ConflictsArePagedNewestFirstByTheirIds)
{
    std::vector<SyncChange> refused;
    // 45 changes fill two pages of 20 and leave a third page of 5. They all target the same idea,
    // and each still gets a conflict of its own, with ids 1 to 45.
    for (int index = 1; index <= 45; ++index)
        refused.push_back(renamed(u"Uzak "_s + QString::number(index)));
    refuse(refused);

    // Counts down with both ends included: range(45, 26) gives 20 ids.
    const auto range = [](qint64 from, qint64 to) {
        std::vector<qint64> expected;
        for (qint64 id = from; id >= to; --id)
            expected.push_back(id);
        return expected;
    };
    const CreatorStoredSyncConflictPage first = conflicts.page();
    EXPECT_EQ(ids(first), range(45, 26));
    // The cursor is the last id shown and is itself excluded from the next page, so page(26)
    // starts at 25.
    EXPECT_EQ(first.nextBeforeId, 26);
    const CreatorStoredSyncConflictPage second = conflicts.page(first.nextBeforeId);
    EXPECT_EQ(ids(second), range(25, 6));
    EXPECT_EQ(second.nextBeforeId, 6);
    const CreatorStoredSyncConflictPage third = conflicts.page(second.nextBeforeId);
    EXPECT_EQ(ids(third), range(5, 1));
    EXPECT_EQ(third.nextBeforeId, std::nullopt);
    // Ids 20 to 1 remain below 21. A full page alone must not produce a cursor, or the list would
    // offer an empty page after it.
    EXPECT_EQ(conflicts.page(21).nextBeforeId, std::nullopt) << "exactly 20 left: no further page";
    EXPECT_EQ(first.items.front().title, u"Video planı"_s) << "the local document's title";
    // Ids start at 1, so nothing can lie before 0, and the cursor is refused instead of giving an
    // empty page.
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { conflicts.page(0); }), u"Geçersiz geçmiş sayfası."_s);
}

TEST_F(CreatorSyncConflictsTest, ARefusedBlockPreviewsWithWhatThePayloadLeftOutTakenFromTheLocalBlock)
{
    // These two values are set locally and are absent from the payload below, so finding them in
    // the remote preview shows that they were filled in from the local block.
    db.execute(u"UPDATE creator_idea_tasks SET priority = 5, planned_date = '2024-04-02' WHERE id = ?"_s, {edit});
    const QString block = syncIdOf(edit);
    const CreatorStoredSyncConflictItem item = refuse({change(
        u"creator_idea_tasks"_s, block,
        u"{\"payload_version\":1,\"sync_id\":\""_s + block + u"\",\"idea_sync_id\":\""_s + ideaSyncId
            + u"\",\"parent_task_sync_id\":null,\"title\":\"Uzak kurgu\",\"is_completed\":false,"
              "\"block_type\":\"todo\",\"sort_order\":1,\"created_at\":\"2024-03-01T09:00:00.000Z\"}"_s)});
    const CreatorStoredSyncConflictPreview preview = conflicts.read(item);
    ASSERT_TRUE(preview.local);
    // Comparing the encoded forms covers the whole local document, not just selected fields.
    EXPECT_EQ(preview.local->encoded(), storedSnapshot().encoded());
    ASSERT_TRUE(preview.remote);
    // The block change carries no idea title, so the preview borrows the local one. "Uzak kurgu"
    // in the payload is the title of the block.
    EXPECT_EQ(preview.remote->title(), u"Video planı"_s);
    // Only the block that arrived is shown, although the local idea has three.
    ASSERT_EQ(preview.remote->blockCount(), 1);
    const DocumentRevisionBlock &remote = preview.remote->columns().front().blocks().front();
    EXPECT_EQ(remote.text(), u"Uzak kurgu"_s);
    EXPECT_EQ(remote.type(), DocumentRevisionBlockType::todo);
    EXPECT_EQ(remote.priority(), 5) << "from the local block";
    ASSERT_TRUE(remote.plannedDate());
    EXPECT_EQ(remote.plannedDate()->date(), QDate(2024, 4, 2));
    EXPECT_TRUE(preview.notice.startsWith(u"Yalnız gelen tek blok gösteriliyor"_s));

    // True goes with the remote snapshot here. The copy contains just what the preview showed, so
    // one task rather than three.
    const CreatorDocumentRecoveryResult copied = conflicts.createCopy(true, item, *preview.remote);
    EXPECT_EQ(copied.idea.title(), u"Video planı — kurtarılan kopya"_s);
    ASSERT_EQ(copied.tasks.size(), 1);
    EXPECT_EQ(copied.tasks[0].title(), u"Uzak kurgu"_s);
    EXPECT_NE(copied.tasks[0].syncId(), block) << "the copy is a document of its own";
}

TEST_F(CreatorSyncConflictsTest, AnIdeaChangeADeleteAndALayoutChangePreviewAsFarAsTheyTell)
{
    // An idea change tells the title and body but nothing about blocks, so those come from the
    // local document.
    const CreatorStoredSyncConflictItem idea = refuse({renamed(u"Uzak ad"_s)});
    const CreatorStoredSyncConflictPreview ideaPreview = conflicts.read(idea);
    ASSERT_TRUE(ideaPreview.remote);
    EXPECT_EQ(ideaPreview.remote->title(), u"Uzak ad"_s);
    EXPECT_EQ(ideaPreview.remote->legacyMarkdownBody(), u"uzak gövde"_s);
    EXPECT_EQ(ideaPreview.remote->blockCount(), 3) << "the local blocks";

    const CreatorStoredSyncConflictItem deleted =
        refuse({change(u"creator_content_ideas"_s, ideaSyncId, QString(), u"delete"_s)});
    const CreatorStoredSyncConflictPreview deletion = conflicts.read(deleted);
    EXPECT_TRUE(deletion.local);
    // A delete has no content to show, so the remote side stays empty while the local side can
    // still be read.
    EXPECT_FALSE(deletion.remote);
    EXPECT_TRUE(deletion.notice.startsWith(u"Gelen değişiklik bir silme isteğidir"_s));
    // Taken after the conflict was stored, so the comparison below covers the refused copy alone.
    const QStringList before = dump();
    // True asks for the remote side, which a delete does not have. Handing over the local snapshot
    // in its place is treated as a changed preview and must write nothing.
    EXPECT_EQ(errorMessageOf<StateError>([&] { conflicts.createCopy(true, deleted, *deletion.local); }),
              u"Kopya önizlemesi değişti. Kaydı yeniden açın."_s);
    EXPECT_EQ(dump(), before);

    // introColumn is inserted as a bare JSON number. With a count of 3 the usable columns are 0 to
    // 2. Only intro and edit are assigned; the child of intro is left out.
    const auto layout = [&](const QString &introColumn) {
        const QString syncId = u"creator-layout:"_s + ideaSyncId;
        return change(u"creator_workspace_documents"_s, syncId,
                      u"{\"payload_version\":1,\"sync_id\":\""_s + syncId
                          + u"\",\"document\":{\"kind\":\"layout\",\"idea_sync_id\":\""_s + ideaSyncId
                          + u"\",\"count\":3,\"weights\":[1,1,2],\"assignments\":{\""_s + syncIdOf(intro) + u"\":"_s
                          + introColumn + u",\""_s + syncIdOf(edit)
                          + u"\":0}},\"created_at\":\"2024-03-01T09:00:00.000Z\"}"_s);
    };
    // Edit goes to column 0 and intro to column 2. The unassigned child follows its parent, which
    // gives block counts of 1, 0 and 2.
    const CreatorStoredSyncConflictPreview moved = conflicts.read(refuse({layout(u"2"_s)}));
    ASSERT_TRUE(moved.remote);
    ASSERT_EQ(moved.remote->columns().size(), 3);
    EXPECT_EQ(moved.remote->columns()[0].blocks().size(), 1) << "Kurgu";
    EXPECT_EQ(moved.remote->columns()[1].blocks().size(), 0);
    EXPECT_EQ(moved.remote->columns()[2].blocks().size(), 2) << "Giriş with its child";
    EXPECT_EQ(moved.remote->columns()[2].weight(), 2.0);

    // Column 3 lies just past the last column. The preview gives up on the remote side instead of
    // moving the block to some other column.
    const CreatorStoredSyncConflictPreview outside = conflicts.read(refuse({layout(u"3"_s)}));
    EXPECT_FALSE(outside.remote);
    EXPECT_EQ(outside.notice, u"Gelen değişiklik bu sürümde güvenle önizlenemiyor. Ham kayıt korunuyor; varsa yerel "
                              u"belgeyi ayrı kopyalayabilirsiniz."_s);
}

TEST_F(CreatorSyncConflictsTest, AStaleOrAlteredItemIsRefused)
{
    const CreatorStoredSyncConflictItem item = refuse({renamed(u"Uzak"_s)});
    // SQLite's replace() is case-sensitive, so the title changes while "uzak gövde" in the body
    // stays. The JSON still parses, so read() has to notice that the content no longer matches its
    // record.
    db.execute(u"UPDATE local_document_sync_conflicts SET remote_change_json = "
               "replace(remote_change_json, 'Uzak', 'Sahte')"_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { conflicts.read(item); }), u"Çakışma kaydı doğrulanamadı."_s);

    const CreatorStoredSyncConflictItem fresh = refuse({renamed(u"Yeni"_s)});
    // Here the stored change is untouched and only the listed title differs, which makes the item
    // stale and gives a different message from altered content.
    db.execute(u"UPDATE local_document_sync_conflicts SET title = 'Başka' WHERE id = ?"_s, {fresh.id});
    EXPECT_EQ(errorMessageOf<StateError>([&] { conflicts.read(fresh); }),
              u"Geçmiş kaydı değişti veya okunamıyor. Listeyi yenileyin."_s);

    const CreatorStoredSyncConflictItem listed = refuse({renamed(u"Son"_s)});
    // The item was listed under account-1. Switching back makes the same item readable again, so a
    // refusal does not use it up.
    db.execute(u"UPDATE sync_metadata SET account_id = 'account-2' WHERE id = 1"_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { conflicts.read(listed); }),
              u"Veritabanı veya hesap değişti. Geçmişi yeniden açın."_s);
    db.execute(u"UPDATE sync_metadata SET account_id = 'account-1' WHERE id = 1"_s);
    EXPECT_NO_THROW(conflicts.read(listed));

    // The item was readable a moment ago, so the refusals below come from the restore. The dump
    // follows it, which keeps the restore's own effects out of the comparison.
    restoreDatabase();
    const QStringList before = dump();
    EXPECT_EQ(errorMessageOf<StateError>([&] { conflicts.read(listed); }),
              u"Veritabanı veya hesap değişti. Geçmişi yeniden açın."_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { conflicts.createCopy(false, listed, storedSnapshot()); }),
              u"Veritabanı veya hesap değişti. Geçmişi yeniden açın."_s);
    EXPECT_EQ(dump(), before);
}

} // namespace
} // namespace orvel
