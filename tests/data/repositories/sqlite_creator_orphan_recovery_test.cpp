/*
 * Checks two ways to get a creator document back. Orphans are revisions and drafts left behind
 * when their idea row was deleted; they are listed in pages, read, and copied into a new idea.
 * Archived ideas still exist with is_deleted set; they are previewed and then restored in place.
 * Both ways hand out an item, page or preview first and check it again when it is used, so the
 * tests alter the source, the account or the database in between and expect a refusal that leaves
 * the stored data as it was.
 */
#include "data/repositories/document_recovery_fixture.h"

#include "core/errors/errors.h"
#include "data/repositories/sqlite_creator_archive_recovery.h"
#include "data/repositories/sqlite_creator_orphan_recovery.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

class CreatorOrphanRecoveryTest : public testing::DocumentRecoveryTest {
protected:
    // A new idea with one revision of `text` (and a draft of it when asked), whose idea is then
    // deleted; its sync id.
    QString orphan(const QString &text, bool withDraft = false)
    {
        // Replaces the inherited `idea`, since bind() takes no argument and works on that member.
        // After this helper returns, `idea` names a deleted row, so anything that needs the
        // fixture's first idea has to run earlier.
        idea = data.idea(u"Silinen"_s);
        const DocumentDraftSession session = bind();
        store.checkpoint(session, typed(text, u"Silinen"_s));
        if (withDraft)
            store.writeDraft(session, 1, typed(text + u" taslak"_s, u"Silinen"_s));
        // The session still knows the owner's sync id; once the idea row is deleted it can no
        // longer be read from there.
        const QString syncId = session.owner().syncId;
        db.execute(u"DELETE FROM creator_content_ideas WHERE id = ?"_s, {idea});
        return syncId;
    }
    // The titles in listing order, so comparing them checks the order as well as the content.
    static QStringList keys(const CreatorOrphanRecoveryPage &page)
    {
        QStringList listed;
        for (const auto &item : page.items)
            listed << item.title;
        return listed;
    }

    SqliteCreatorOrphanRecovery orphans{db.database(), clock};
};

TEST_F(CreatorOrphanRecoveryTest, OrphansArePagedNewestFirstAndArchivedIdeasAreNoOrphans)
{
    const CreatorOrphanRecoveryPage empty = orphans.page();
    EXPECT_TRUE(empty.items.empty());
    EXPECT_FALSE(empty.hasMore);
    EXPECT_EQ(empty.cursor, std::nullopt);

    // Must run before the first orphan() call, while bind() still refers to the fixture's own
    // idea.
    store.checkpoint(bind(), typed(u"arşivde"_s));
    db.execute(u"UPDATE creator_content_ideas SET is_deleted = 1"_s);
    // Ten ideas with a revision and a draft make 20 entries, and "son" adds one revision: 21 in
    // all. A page holds 20, so exactly one is left for the second page.
    for (int index = 1; index <= 10; ++index)
        orphan(u"belge "_s + QString::number(index), true);
    orphan(u"son"_s);

    const CreatorOrphanRecoveryPage first = orphans.page();
    ASSERT_EQ(first.items.size(), 20u);
    EXPECT_TRUE(first.hasMore);
    EXPECT_EQ(first.items[0].key, u"revision:"_s + first.items[0].sourceId);
    EXPECT_FALSE(first.items[0].isDraft);
    EXPECT_TRUE(first.items[1].isDraft) << "belge 10's draft, written after its revision";
    EXPECT_EQ(first.items[1].draftSequence, 1);
    // Neighbours may share the same time; the check only rules out an older entry before a newer
    // one.
    for (std::size_t index = 1; index < first.items.size(); ++index)
        EXPECT_FALSE(first.items[index].changedAt->isAfter(*first.items[index - 1].changedAt));
    const CreatorOrphanRecoveryPage second = orphans.page(first);
    ASSERT_EQ(second.items.size(), 1u) << "the archived idea's revision is not an orphan";
    EXPECT_FALSE(second.hasMore);
    // The last entry is the oldest: the revision of "belge 1". Its text lacks the " taslak" ending
    // that its draft carries.
    EXPECT_EQ(orphans.read(second.items[0]).columns().front().blocks().front().text(), u"belge 1"_s);
    const CreatorOrphanRecoveryPage after = orphans.page(second);
    EXPECT_TRUE(after.items.empty());
    EXPECT_EQ(after.cursor->sourceId, second.cursor->sourceId) << "an empty page keeps the previous cursor";
}

TEST_F(CreatorOrphanRecoveryTest, OnlyDraftsWithUnsavedContentAreListedAndBrokenOnesAreMarked)
{
    orphan(u"kayıtlı"_s, true);
    // Marks the first draft as fully saved, so its revision alone is listed. It has to run before
    // the second orphan is made, whose draft must stay unsaved.
    db.execute(u"UPDATE local_document_drafts SET saved_sequence = draft_sequence"_s);
    orphan(u"bozuk"_s, true);
    // The filter on saved_sequence spares the first draft and hits the second. An unreadable draft
    // is still listed, under a substitute title, instead of being dropped or failing the page.
    db.execute(u"UPDATE local_document_drafts SET draft_json = '{\"version\":9}' WHERE saved_sequence = 0"_s);
    // The highest rowid is the revision of "bozuk", because the blank document is added
    // afterwards.
    db.execute(u"UPDATE local_document_revisions SET fingerprint = 'x' WHERE rowid = (SELECT MAX(rowid) FROM "
               "local_document_revisions)"_s);
    // Text made of spaces alone still counts as a revision and appears as the newest of the four
    // entries.
    orphan(u"   "_s);

    const CreatorOrphanRecoveryPage page = orphans.page();
    ASSERT_EQ(page.items.size(), 4u);
    EXPECT_EQ(keys(page), (QStringList{u"Silinen"_s, u"Okunamayan yerel kurtarma kaydı"_s,
                                       u"Okunamayan yerel kurtarma kaydı"_s, u"Silinen"_s}));
    EXPECT_FALSE(page.items[1].readable);
    EXPECT_TRUE(page.items[1].isDraft);
    EXPECT_FALSE(page.items[2].readable) << "a revision whose fingerprint does not hold";
    EXPECT_TRUE(page.items[3].readable);
}

TEST_F(CreatorOrphanRecoveryTest, ACopyNeedsTheSourceExactlyAsPreviewedAndChangesNothingElse)
{
    const QString syncId = orphan(u"kurtar"_s);
    const CreatorOrphanRecoveryItem item = orphans.page().items.front();
    const DocumentRevisionSnapshot previewed = orphans.read(item);
    const QStringList before = dump();
    // The caller passes back the snapshot it previewed, and the copy is made only if this equals
    // what is stored now.
    EXPECT_EQ(errorMessageOf<StateError>([&] { orphans.createCopy(item, typed(u"başka"_s)); }),
              u"Seçilen kurtarma metni değişti. Yeniden inceleyin."_s);
    EXPECT_EQ(dump(), before);

    const CreatorDocumentRecoveryResult copied = orphans.createCopy(item, previewed);
    EXPECT_EQ(copied.idea.title(), u"Silinen — kurtarılan kopya"_s);
    EXPECT_EQ(copied.tasks.front().title(), u"kurtar"_s);
    EXPECT_EQ(orphans.page().items.size(), 1u) << "the source stays an orphan, unchanged";

    db.execute(u"UPDATE local_document_revisions SET account_scope = 'x' WHERE owner_sync_id = ?"_s, {syncId});
    EXPECT_EQ(errorMessageOf<StateError>([&] { orphans.read(item); }),
              u"Kurtarma kaydı değişti. Listeyi yeniden açın."_s)
        << "any column of the row counts";
    // Brings back an idea with the same sync id. The changed account_scope is still in place, yet
    // the message is now a different one, so the check that the document is missing comes before
    // the comparison of the row.
    data.insert(u"creator_content_ideas"_s, {{u"sync_id"_s, syncId},
                                             {u"title"_s, u"Geri geldi"_s},
                                             {u"created_at"_s, u"2024-03-01T09:00:00.000Z"_s}});
    EXPECT_EQ(errorMessageOf<StateError>([&] { orphans.read(item); }),
              u"Kaynak bulunamadı veya belge yeniden mevcut. Listeyi yenileyin."_s);
}

TEST_F(CreatorOrphanRecoveryTest, ARestoreOrASignInEndsAnOpenListing)
{
    orphan(u"a"_s);
    const CreatorOrphanRecoveryPage page = orphans.page();
    // Signing in changes the account under which the page was listed, so both its items and the
    // page itself are out of date.
    db.bindAccount();
    EXPECT_EQ(errorMessageOf<StateError>([&] { orphans.read(page.items.front()); }),
              u"Veritabanı veya hesap değişti. Kurtarmayı yeniden açın."_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { orphans.verifyPage(page); }),
              u"Veritabanı veya hesap değişti. Kurtarmayı yeniden açın."_s);
    const CreatorOrphanRecoveryPage signedIn = orphans.page();
    EXPECT_NO_THROW(orphans.verifyPage(signedIn));
    restoreDatabase();
    // Taken after the restore, so the comparison at the end covers the refused calls and not the
    // restore itself.
    const QStringList before = dump();
    EXPECT_EQ(errorMessageOf<StateError>([&] { orphans.page(signedIn); }),
              u"Veritabanı değişti. Kurtarmayı yeniden açın."_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { orphans.createCopy(signedIn.items.front(), typed(u"a"_s)); }),
              u"Veritabanı değişti. Kurtarmayı yeniden açın."_s);
    EXPECT_EQ(dump(), before);
}

class CreatorArchiveRecoveryTest : public testing::DocumentRecoveryTest {
protected:
    SqliteCreatorArchiveRecovery archive{db.database()};
};

// The archive counterpart of the orphan tests: a preview is tied to the content, the archived
// state and the database it was taken from, and each of the three is broken in turn.
TEST_F(CreatorArchiveRecoveryTest, AnArchivedIdeaComesBackOnlyAsPreviewed)
{
    db.execute(u"UPDATE creator_content_ideas SET is_deleted = 1"_s);
    const CreatorContentIdea listed = storedIdea();
    const CreatorArchivedDocumentPreview preview = archive.preview(listed);
    EXPECT_EQ(preview.snapshot.blockCount(), 3);
    EXPECT_EQ(preview.snapshot.title(), u"Video planı"_s);

    db.execute(u"UPDATE creator_idea_tasks SET title = 'Sonradan' WHERE id = ?"_s, {edit});
    QStringList before = dump();
    EXPECT_EQ(errorMessageOf<StateError>([&] { archive.restore(preview); }),
              u"İçerik önizlemeden sonra değişti. Yeniden inceleyin; hiçbir kayıt değiştirilmedi."_s);
    EXPECT_EQ(dump(), before);

    // The same `listed` idea can be previewed again, because the changed task is read anew; the
    // preview goes stale, not the list entry.
    const CreatorArchivedDocumentPreview fresh = archive.preview(listed);
    const CreatorContentIdea restored = archive.restore(fresh);
    EXPECT_EQ(restored.id(), idea);
    EXPECT_EQ(db.value(u"SELECT is_deleted FROM creator_content_ideas"_s).toInteger(), 0);
    EXPECT_EQ(storedTasks().size(), 3) << "the blocks stay as they were";
    // A preview works once. After the restore its content still matches, but the idea is no longer
    // archived.
    EXPECT_EQ(errorMessageOf<StateError>([&] { archive.restore(fresh); }),
              u"İçerik artık arşivde değil. Listeyi yenileyin."_s);

    db.execute(u"UPDATE creator_content_ideas SET is_deleted = 1"_s);
    const CreatorArchivedDocumentPreview stale = archive.preview(listed);
    restoreDatabase();
    before = dump();
    EXPECT_EQ(errorMessageOf<StateError>([&] { archive.restore(stale); }),
              u"Veritabanı veya hesap değişti. Arşivi yeniden açın."_s);
    EXPECT_EQ(dump(), before);
}

} // namespace
} // namespace orvel
