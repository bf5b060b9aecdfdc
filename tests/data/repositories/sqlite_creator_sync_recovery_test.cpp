/*
 * Checks the capture that runs inside a sync apply transaction and keeps document states that
 * remote changes would otherwise overwrite. The order of calls matters: begin() fixes the account,
 * before() sees each change ahead of its write, retainUnapplied() takes changes that were refused,
 * and finish() records the states after the page. applyPage() plays this sequence with
 * hand-written SQL in place of the real writes. The tests then read the revisions and conflict
 * rows back from the local tables, or break the sequence and expect a refusal.
 */
#include "data/repositories/document_recovery_fixture.h"

#include "core/database/sqlite/sql_transaction.h"
#include "core/errors/errors.h"
#include "data/repositories/sqlite_creator_sync_recovery.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

class CreatorSyncRecoveryTest : public testing::DocumentRecoveryTest {
protected:
    // The base class has to go first, because it creates the idea read here. An account must be
    // bound as well, since begin() refuses to work without one. The sync id is kept in a member
    // because some tests delete the idea.
    void SetUp() override
    {
        DocumentRecoveryTest::SetUp();
        db.bindAccount();
        ideaSyncId = storedIdea().syncId().value();
    }

    SyncChange change(const QString &entityType, const QString &syncId, Json payload,
                      const QString &operation = u"upsert"_s)
    {
        return remoteChange(entityType, syncId, std::move(payload), operation);
    }
    // One apply transaction: each change is announced, then written by `apply`, as the
    // apply store does it.
    void applyPage(const std::vector<std::pair<SyncChange, QString>> &changes,
                   const std::vector<SyncChange> &refused = {})
    {
        db.database().exclusive([&](SqlConnection &connection) {
            SqlTransaction transaction(connection, SqlTransactionMode::immediate);
            auto recovery = SqliteCreatorSyncRecovery::begin(db.database(), connection, clock);
            // Clears the account after begin() has read it. An empty account in the middle of the
            // page is accepted, and the revisions still carry "account-1", so the scope comes from
            // begin(). A different account at this point is refused, as the last test shows.
            connection.execute(u"UPDATE sync_metadata SET account_id = NULL WHERE id = 1"_s);
            for (const auto &[remote, sql] : changes) {
                // Has to precede the SQL, otherwise the state before the change would already be
                // lost.
                recovery->before(remote);
                connection.execute(sql);
            }
            for (const SyncChange &remote : refused)
                recovery->retainUnapplied(remote);
            // Runs before the commit, so the captured states and the changes they belong to are
            // stored together or not at all.
            recovery->finish();
            connection.execute(u"UPDATE sync_metadata SET account_id = 'account-1' WHERE id = 1"_s);
            transaction.commit();
        });
    }
    // Pairs each revision's reason with the title inside its snapshot, not the idea's current
    // title, so it still works once the idea is deleted. Ordering by rowid gives the order in
    // which the revisions were written.
    std::vector<std::pair<QString, QString>> revisionReasons()
    {
        std::vector<std::pair<QString, QString>> reasons;
        for (const SqlRow &row : db.query(u"SELECT r.reason, b.snapshot_json FROM local_document_revisions AS r "
                                          "JOIN local_document_snapshot_blobs AS b ON b.hash = r.snapshot_hash "
                                          "ORDER BY r.rowid"_s))
            reasons.emplace_back(row.text(u"reason"_s),
                                 DocumentRevisionSnapshot::decode(row.text(u"snapshot_json"_s)).title());
        return reasons;
    }

    QString ideaSyncId;
};

// Three changes to one document give two revisions, not six: the state before the page and the
// state after it, with nothing for the steps between.
TEST_F(CreatorSyncRecoveryTest, APageThatChangesATitleAndTwoBlocksKeepsTheStatesBeforeAndAfter)
{
    Json title = Json::object();
    title["title"] = "Uzak başlık";
    applyPage({{change(u"creator_content_ideas"_s, ideaSyncId, title),
                u"UPDATE creator_content_ideas SET title = 'Uzak başlık'"_s},
               {change(u"creator_idea_tasks"_s, syncIdOf(intro), Json::object()),
                u"UPDATE creator_idea_tasks SET title = 'Uzak giriş' WHERE title = 'Giriş'"_s},
               {change(u"creator_idea_tasks"_s, syncIdOf(edit), Json::object()),
                u"UPDATE creator_idea_tasks SET title = 'Uzak kurgu' WHERE title = 'Kurgu'"_s}});
    EXPECT_EQ(revisionReasons(), (std::vector<std::pair<QString, QString>>{{u"conflict"_s, u"Video planı"_s},
                                                                           {u"conflict"_s, u"Uzak başlık"_s}}));
    const SqlRow stored = db.query(u"SELECT * FROM local_document_revisions"_s).front();
    EXPECT_EQ(stored.text(u"account_scope"_s), u"account-1"_s);
    EXPECT_EQ(stored.text(u"owner_sync_id"_s), ideaSyncId);

    // A page that leaves the content as the latest revision holds it adds nothing.
    applyPage({{change(u"creator_idea_tasks"_s, syncIdOf(intro), Json::object()), u"SELECT 1"_s}});
    EXPECT_EQ(revisionReasons().size(), 2u);
}

TEST_F(CreatorSyncRecoveryTest, ArchivesAndDeletesKeepTheStateBeforeThem)
{
    Json archived = Json::object();
    archived["is_deleted"] = true;
    applyPage({{change(u"creator_content_ideas"_s, ideaSyncId, archived),
                u"UPDATE creator_content_ideas SET is_deleted = 1"_s}});
    EXPECT_EQ(revisionReasons(), (std::vector<std::pair<QString, QString>>{{u"beforeDelete"_s, u"Video planı"_s}}))
        << "the archived idea still holds the same content";

    // The new title makes the second captured state distinguishable from the first, which still
    // reads "Video planı".
    db.execute(u"UPDATE creator_content_ideas SET is_deleted = 0, title = 'Yeni ad'"_s);
    applyPage({{change(u"creator_content_ideas"_s, ideaSyncId, Json(), u"delete"_s),
                u"DELETE FROM creator_content_ideas"_s}});
    EXPECT_EQ(revisionReasons().back(), std::pair(u"beforeDelete"_s, u"Yeni ad"_s));
    EXPECT_EQ(revisionReasons().size(), 2u) << "a deleted document has no state after";
}

TEST_F(CreatorSyncRecoveryTest, AMovedTaskTouchesBothIdeasAndANewIdeaNothingBefore)
{
    const qint64 other = data.idea(u"Diğer"_s);
    const QString otherSyncId = db.value(u"SELECT sync_id FROM creator_content_ideas WHERE id = ?"_s, {other}).toText();
    Json moved = Json::object();
    // The target idea is named in the payload alone. When before() runs, the task still belongs to
    // its old idea, so the second affected document can be found only from here.
    moved["idea_sync_id"] = jsonString(otherSyncId);
    Json created = Json::object();
    created["title"] = "Sayfayla gelen";
    applyPage({{change(u"creator_idea_tasks"_s, syncIdOf(edit), moved),
                u"UPDATE creator_idea_tasks SET idea_id = "_s + QString::number(other) + u" WHERE title = 'Kurgu'"_s},
               {change(u"creator_content_ideas"_s, u"peer:new"_s, created),
                u"INSERT INTO creator_content_ideas (sync_id, title, created_at) "
                "VALUES ('peer:new', 'Sayfayla gelen', '2024-03-05T08:00:00.000Z')"_s},
               {change(u"creator_workspace_documents"_s, u"creator-template:t1"_s, Json::object()), u"SELECT 1"_s}});
    // The first pair holds both ideas as they were, the second pair both as they became. States
    // before are written ahead of any state after, not idea by idea.
    EXPECT_EQ(revisionReasons(), (std::vector<std::pair<QString, QString>>{{u"conflict"_s, u"Video planı"_s},
                                                                           {u"conflict"_s, u"Diğer"_s},
                                                                           {u"conflict"_s, u"Video planı"_s},
                                                                           {u"conflict"_s, u"Diğer"_s}}))
        << "before and after of both ideas; none for the new idea or the template";
}

TEST_F(CreatorSyncRecoveryTest, ARefusedChangeIsStoredOnceWithBothSides)
{
    // A local edit made outside the sync, which gives the conflict row a local side to record.
    db.execute(u"UPDATE creator_idea_tasks SET title = 'Yerel giriş' WHERE id = ?"_s, {intro});
    Json payload = Json::object();
    payload["title"] = "Uzak giriş";
    const SyncChange refused = change(u"creator_idea_tasks"_s, syncIdOf(intro), payload);
    applyPage({}, {refused});
    ASSERT_EQ(rows(u"local_document_sync_conflicts"_s), 1);
    const SqlRow row = db.query(u"SELECT * FROM local_document_sync_conflicts"_s).front();
    // The conflict concerns a task, but the row carries the title and creation time of the idea
    // that owns it.
    EXPECT_EQ(row.text(u"title"_s), u"Video planı"_s);
    EXPECT_EQ(row.text(u"owner_created_at"_s), u"2024-03-01T09:00:00.000Z"_s);
    EXPECT_EQ(row.text(u"account_scope"_s), u"account-1"_s);
    EXPECT_EQ(row.text(u"record_key"_s), row.text(u"fingerprint"_s));
    // The remote change is kept as its exact serialised text, so it can be compared as a string.
    EXPECT_EQ(row.text(u"remote_change_json"_s), writeJson(refused.toJson()));
    EXPECT_TRUE(row.text(u"remote_change_json"_s).startsWith(u"{\"sync_id\":"_s));
    const Json intents = parseJson(row.text(u"local_intents_json"_s));
    ASSERT_EQ(intents.size(), 1u) << "the local edit waiting in the outbox";
    EXPECT_EQ(intents[0]["operation"], "upsert");
    // The row holds a hash, and the snapshot itself is in the blob table. Decoding it and encoding
    // it again must give the same as the current document, local edit included.
    EXPECT_EQ(DocumentRevisionSnapshot::decode(db.value(u"SELECT snapshot_json FROM local_document_snapshot_blobs "
                                                        "WHERE hash = ?"_s,
                                                        {row.text(u"local_snapshot_hash"_s)})
                                                   .toText())
                  .encoded(),
              storedSnapshot().encoded());
    EXPECT_EQ(rows(u"local_document_revisions"_s), 0) << "nothing was applied";

    const QStringList before = dump();
    applyPage({}, {refused});
    EXPECT_EQ(dump(), before) << "the same refusal again adds no row";

    // Two refused changes for ideas that do not exist here. The first gets its title from the
    // payload; the second has none there either and falls back to a fixed title.
    Json lost = Json::object();
    lost["title"] = "Uzak belge";
    applyPage({}, {change(u"creator_content_ideas"_s, u"peer:gone"_s, lost),
                   change(u"creator_content_ideas"_s, u"peer:untitled"_s, Json::object())});
    // The id of the earlier conflict row serves as a lower bound, so the result holds just the two
    // new rows, in the order they were refused.
    const auto missing = db.query(u"SELECT title, owner_created_at, local_snapshot_hash FROM local_document_sync_conflicts "
                                  "WHERE id > ? ORDER BY id"_s,
                                  {row.integer(u"id"_s)});
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].text(u"title"_s), u"Uzak belge"_s);
    EXPECT_EQ(missing[1].text(u"title"_s), u"Kaynağı bulunamayan belge"_s);
    for (const SqlRow &gone : missing) {
        EXPECT_TRUE(gone.value(u"owner_created_at"_s).isNull());
        EXPECT_TRUE(gone.value(u"local_snapshot_hash"_s).isNull());
    }
}

TEST_F(CreatorSyncRecoveryTest, TheCaptureRefusesWithoutAnAccountAndAfterItsFinish)
{
    // An account id made of spaces counts as no account, so begin() fails before anything is
    // captured.
    db.execute(u"UPDATE sync_metadata SET account_id = '  ' WHERE id = 1"_s);
    const QStringList before = dump();
    EXPECT_EQ(errorMessageOf<StateError>([&] { applyPage({}); }), u"Eşitleme kurtarma kapsamı doğrulanamadı."_s);
    db.execute(u"UPDATE sync_metadata SET account_id = 'account-1' WHERE id = 1"_s);

    EXPECT_EQ(errorMessageOf<StateError>([&] {
        db.database().exclusive([&](SqlConnection &connection) {
            SqlTransaction transaction(connection);
            auto recovery = SqliteCreatorSyncRecovery::begin(db.database(), connection);
            // The account is switched between begin() and the first change. No commit is reached,
            // so the switch is rolled back and the next step starts with "account-1" again.
            connection.execute(u"UPDATE sync_metadata SET account_id = 'account-2' WHERE id = 1"_s);
            recovery->before(change(u"creator_content_ideas"_s, ideaSyncId, Json::object()));
        });
    }),
              u"Eşitleme kurtarma kapsamı değişti."_s);
    bool capturedBefore = false;
    EXPECT_EQ(errorMessageOf<StateError>([&] {
        db.database().exclusive([&](SqlConnection &connection) {
            SqlTransaction transaction(connection);
            auto recovery = SqliteCreatorSyncRecovery::begin(db.database(), connection);
            // 10:00 at +01:00 is 09:00 UTC, the creation time the idea already had.
            connection.execute(u"UPDATE creator_content_ideas SET created_at = '2024-03-01T10:00:00.000+01:00'"_s);
            recovery->before(change(u"creator_content_ideas"_s, ideaSyncId, Json::object()));
            // Reached only if before() did not throw. It proves that the error comes from
            // finish(), after the creation time has moved by one millisecond.
            capturedBefore = true;
            connection.execute(u"UPDATE creator_content_ideas SET created_at = '2024-03-01T09:00:00.001Z'"_s);
            recovery->finish();
        });
    }),
              u"Eşitleme kurtarma kaynağının kimliği değişti."_s)
        << "another moment is another document";
    EXPECT_TRUE(capturedBefore) << "the same moment written otherwise is the same document";
    EXPECT_EQ(errorMessageOf<StateError>([&] {
        db.database().exclusive([&](SqlConnection &connection) {
            SqlTransaction transaction(connection);
            auto recovery = SqliteCreatorSyncRecovery::begin(db.database(), connection);
            recovery->finish();
            // finish() closes the capture for good, so a late call is refused instead of being
            // recorded after the states have been written.
            recovery->retainUnapplied(change(u"creator_content_ideas"_s, ideaSyncId, Json::object()));
        });
    }),
              u"Eşitleme kurtarma işlemi kapandı."_s);
    // None of the failed attempts left a trace, the captures made before the errors included.
    EXPECT_EQ(dump(), before);
}

} // namespace
} // namespace orvel
