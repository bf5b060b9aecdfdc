/*
 * Tests the links that join notes to categories and creator ideas. Helpers insert target rows
 * straight into the database, link() sends additions and removals through the store, and the
 * results are checked as raw note_links rows or as pages of targets and notes. Targets are named
 * by kind and sync id, not by local row id, and a link's own id is derived from its target and
 * note. Deletion runs through most of the cases: a deleted target cannot be newly linked, yet
 * existing links to it stay visible. Paging is tested with data sized to cross the page boundary
 * of 30.
 */
#include "data/repositories/notes_store_fixture.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;

// Expected for a deleted target as well as for one that never existed, both when changing links
// and when listing the notes of a target.
const QString kTargetMissing = u"Bağlanacak kayıt bulunamadı veya silinmiş."_s;

class NotesLinksTest : public testing::NotesStoreTest {
protected:
    // A category row; its local id.
    qint64 category(const QString &name, const std::optional<QString> &syncId, bool deleted = false)
    {
        db.execute(u"INSERT INTO categories (name, created_at, sync_id, is_deleted) VALUES (?, ?, ?, ?)"_s,
                   {name, u"2024-01-01T00:00:00.000Z"_s, syncId, deleted ? 1 : 0});
        // SQLite reports the latest insert on the connection, so this has to run before another
        // row is inserted.
        const qint64 id = db.value(u"SELECT last_insert_rowid()"_s).toInteger();
        // Clearing the column again after the insert guarantees a row without a sync id, whatever
        // the insert itself left there.
        if (!syncId) // the row has not been given one yet
            db.execute(u"UPDATE categories SET sync_id = NULL WHERE id = ?"_s, {id});
        return id;
    }
    qint64 idea(const QString &title, const QString &syncId, bool deleted = false)
    {
        db.execute(u"INSERT INTO creator_content_ideas (title, created_at, sync_id, is_deleted) VALUES (?, ?, ?, ?)"_s,
                   {title, u"2024-01-01T00:00:00.000Z"_s, syncId, deleted ? 1 : 0});
        return db.value(u"SELECT last_insert_rowid()"_s).toInteger();
    }
    static NoteLinkTarget cat(const QString &syncId) { return {NoteLinkKind::category, syncId}; }
    // NoteLinkChanges is built before the store is called, so an invalid combination of lists
    // throws without touching the database. The note's summary is passed along, and the store
    // checks its state, as the trash case shows.
    void link(const NoteDocument &note, std::vector<NoteLinkTarget> add, std::vector<NoteLinkTarget> remove = {})
    {
        store.applyLinkChanges(binding, NoteLinkChanges(add, remove), note.summary);
    }
    // Puts each option's flags into its text so that one list comparison covers order, title and
    // state. A linked target that has since been deleted reads "title + !".
    QStringList titles(const NoteLinkPage &page)
    {
        QStringList listed;
        for (const NoteLinkOption &option : page.items)
            listed << option.title + (option.linked ? u" +"_s : u""_s) + (option.unavailable ? u" !"_s : u""_s);
        return listed;
    }
    // debugText shows text in quotes and a missing value as NULL, so a category link ends in 'c1'
    // NULL and an idea link in NULL 'i1'. Ordering by id makes the result independent of the order
    // of insertion.
    QStringList linkRows()
    {
        QStringList rows;
        for (const SqlRow &row : db.query(u"SELECT * FROM note_links ORDER BY id"_s))
            rows << row.text(u"id"_s) + u" "_s + row.text(u"note_id"_s) + u" "_s
                        + row.value(u"category_sync_id"_s).debugText() + u" "_s + row.value(u"idea_sync_id"_s).debugText();
        return rows;
    }
};

TEST_F(NotesLinksTest, ChangesAddAndRemoveLinksUnderTheirDerivedIdsAllOrNothing)
{
    const NoteDocument written = note(u"Plan"_s);
    category(u"İş"_s, u"c1"_s);
    idea(u"Video"_s, u"i1"_s);
    category(u"Eski"_s, u"c-old"_s, true);
    link(written, {cat(u"c1"_s), {NoteLinkKind::creatorIdea, u"i1"_s}});
    // The link id can be computed from the target and the note id alone, which lets the test
    // predict the stored rows.
    const QString categoryLink = cat(u"c1"_s).linkId(written.summary.id());
    const QString ideaLink = NoteLinkTarget(NoteLinkKind::creatorIdea, u"i1"_s).linkId(written.summary.id());
    QStringList expected{categoryLink + u" "_s + written.summary.id() + u" 'c1' NULL"_s,
                         ideaLink + u" "_s + written.summary.id() + u" NULL 'i1'"_s};
    // Which derived id sorts first is not evident, so the expected rows are sorted to match the
    // ORDER BY id in linkRows. The id leads each string and so decides the order.
    expected.sort();
    EXPECT_EQ(linkRows(), expected);

    // Adding what is linked and removing what is not change nothing.
    link(written, {cat(u"c1"_s)}, {cat(u"c-none"_s)});
    EXPECT_EQ(linkRows(), expected);

    const QStringList before = noteTables();
    // A refused addition is paired with a removal that would be valid by itself. If the removal
    // were kept, the c1 link would be gone from the table comparison below.
    EXPECT_EQ(errorMessageOf<StateError>([&] { link(written, {cat(u"c-old"_s)}, {cat(u"c1"_s)}); }), kTargetMissing);
    EXPECT_EQ(errorMessageOf<StateError>([&] { link(written, {cat(u"c-missing"_s)}); }), kTargetMissing);
    EXPECT_EQ(noteTables(), before);
    const NoteDocument trashed = store.setTrashed(binding, written.summary, true);
    const QStringList trashedTables = noteTables();
    // The summary is current and the change only removes a link, so the trash is the sole reason
    // for the refusal.
    EXPECT_EQ(errorMessageOf<StateError>([&] { link(trashed, {}, {cat(u"c1"_s)}); }),
              u"Not değişti veya silindi. Notu yeniden açın."_s);
    EXPECT_EQ(noteTables(), trashedTables);
    const NoteDocument restored = store.setTrashed(binding, trashed.summary, false);
    // Links outlive a trip through the trash: nothing is dropped on the way in or out.
    EXPECT_EQ(linkRows(), expected);

    link(restored, {}, {cat(u"c1"_s)});
    EXPECT_EQ(linkRows(), QStringList{ideaLink + u" "_s + written.summary.id() + u" NULL 'i1'"_s});
    // Adding and removing the same target at once has no clear result, so the change object
    // refuses it on construction.
    EXPECT_THROW(NoteLinkChanges({cat(u"c1"_s)}, {cat(u"c1"_s)}), ArgumentError);
}

TEST_F(NotesLinksTest, AStoredLinkUnderTheIdThatJoinsSomethingElseIsRefused)
{
    const NoteDocument first = note(u"Birinci"_s);
    const NoteDocument second = note(u"İkinci"_s, numbered(u"s"_s, 1));
    category(u"İş"_s, u"c1"_s);
    const QString firstLink = cat(u"c1"_s).linkId(first.summary.id());
    // Plants a row that has the id derived for the first note and c1 but joins the second note. An
    // insert that merely skipped existing ids would take the link as present, and the first note
    // would silently stay without it.
    db.execute(u"INSERT INTO note_links (id, sync_id, note_id, category_sync_id) VALUES (?, ?, ?, 'c1')"_s,
               {firstLink, firstLink, second.summary.id()});
    EXPECT_EQ(errorMessageOf<StateError>([&] { link(first, {cat(u"c1"_s)}); }),
              u"Not bağlantısı kimliği doğrulanamadı."_s);
}

TEST_F(NotesLinksTest, TargetListsHoldLiveTargetsAndLinkedDeletedOnes)
{
    const NoteDocument written = note(u"Plan"_s);
    category(u"Açık"_s, u"c-live"_s);
    category(u"Bağlı silinmiş"_s, u"c-linked"_s);
    category(u"Silinmiş"_s, u"c-deleted"_s, true);
    category(u"Kimliksiz"_s, std::nullopt);
    // The link must be made while the category is live, since a deleted target is refused. The
    // update below then deletes it under the existing link.
    link(written, {cat(u"c-linked"_s)});
    db.execute(u"UPDATE categories SET is_deleted = 1 WHERE sync_id = 'c-linked'"_s);

    // Four categories exist and two are listed. The unlinked deleted one and the one without a
    // sync id are left out, while the linked deleted one stays, so that a user can still see the
    // link.
    EXPECT_EQ(titles(store.listLinkTargets(binding, written.summary, NoteLinkKind::category, false, {})),
              (QStringList{u"Açık"_s, u"Bağlı silinmiş + !"_s}));
    // With the flag set to true the list narrows to targets already linked to the note.
    EXPECT_EQ(titles(store.listLinkTargets(binding, written.summary, NoteLinkKind::category, true, {})),
              QStringList{u"Bağlı silinmiş + !"_s});
    EXPECT_TRUE(store.listLinkTargets(binding, written.summary, NoteLinkKind::creatorIdea, false, {}).items.empty());
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] {
                  store.listLinkTargets(binding, written.summary, NoteLinkKind::category, false,
                                        u"  "_s + QString(201, u'a') + u"  "_s);
              }),
              u"Bağlantı araması çok uzun."_s);
    // The sync id in a cursor is checked for its form, so a malformed one raises an error and does
    // not just yield an odd page.
    EXPECT_THROW(store.listLinkTargets(binding, written.summary, NoteLinkKind::category, false, {},
                                       NoteLinkCursor{u"Açık"_s, u"C D"_s}),
                 FormatError);
}

TEST_F(NotesLinksTest, TargetSearchFoldsTheDottedAndDotlessIAndMatchesWildcardsLiterally)
{
    const NoteDocument written = note(u"Plan"_s);
    category(u"İstanbul"_s, u"c1"_s);
    category(u"Istanbul"_s, u"c2"_s);
    category(u"ÇAĞRI %50_indirim"_s, u"c3"_s);
    category(u"Ankara"_s, u"c4"_s);
    const struct {
        QString search;
        QStringList found;
    } cases[] = {
        {u"ISTANBUL"_s, {u"Istanbul"_s, u"İstanbul"_s}},
        {u"istanbul"_s, {u"Istanbul"_s, u"İstanbul"_s}},
        {u"İstanbul"_s, {u"Istanbul"_s, u"İstanbul"_s}},
        {u"çağrı"_s, {u"ÇAĞRI %50_indirim"_s}},
        {u"%50_"_s, {u"ÇAĞRI %50_indirim"_s}},
        {u"%5_"_s, {}},
        {u"a_k"_s, {}},
    };
    for (const auto &item : cases)
        EXPECT_EQ(titles(store.listLinkTargets(binding, written.summary, NoteLinkKind::category, false, item.search)),
                  item.found)
            << item.search.toStdString();
}

TEST_F(NotesLinksTest, PagesOfThirtyBreakTiesOfTitleBySyncId)
{
    const NoteDocument written = note(u"Plan"_s);
    // Rows 0 to 28 get the titles A00 to A28, and rows 29 and 30 are both called Z. The 30th row
    // is then the first Z, which puts the page break inside the tie.
    for (int i = 0; i < 31; ++i)
        category(i < 29 ? u"A%1"_s.arg(i, 2, 10, QLatin1Char('0')) : u"Z"_s, u"c%1"_s.arg(i, 2, 10, QLatin1Char('0')));
    const NoteLinkPage first = store.listLinkTargets(binding, written.summary, NoteLinkKind::category, false, {});
    ASSERT_EQ(first.items.size(), 30u);
    EXPECT_EQ(first.items.back().target.syncId(), u"c29"_s);
    // The cursor repeats the title and sync id of the last item shown. With the title alone, the
    // next page would either skip c30 or show c29 again.
    ASSERT_EQ(first.next, (NoteLinkCursor{u"Z"_s, u"c29"_s}));
    const NoteLinkPage second =
        store.listLinkTargets(binding, written.summary, NoteLinkKind::category, false, {}, first.next);
    ASSERT_EQ(second.items.size(), 1u);
    EXPECT_EQ(second.items.front().target.syncId(), u"c30"_s);
    EXPECT_EQ(second.next, std::nullopt);
}

TEST_F(NotesLinksTest, LocalIdsResolveOnlyToLiveTargetsWithASyncId)
{
    const qint64 live = category(u"İş"_s, u"c1"_s);
    const qint64 deleted = category(u"Eski"_s, u"c2"_s, true);
    const qint64 withoutSyncId = category(u"Yeni"_s, std::nullopt);
    const qint64 liveIdea = idea(u"Video"_s, u"i1"_s);
    EXPECT_EQ(store.linkTargetForLocalId(binding, NoteLinkKind::category, live), cat(u"c1"_s));
    EXPECT_EQ(store.linkTargetForLocalId(binding, NoteLinkKind::creatorIdea, liveIdea),
              NoteLinkTarget(NoteLinkKind::creatorIdea, u"i1"_s));
    // An id that matches no row, a deleted row and a row without a sync id all give an empty
    // result and not an error. SQLite numbers these rows from 1, so 0 is never taken.
    for (const qint64 id : {qint64(0), deleted, withoutSyncId})
        EXPECT_EQ(store.linkTargetForLocalId(binding, NoteLinkKind::category, id), std::nullopt) << id;
}

TEST_F(NotesLinksTest, LinkedNotesAreListedNewestFirstEvenForADeletedTarget)
{
    category(u"İş"_s, u"c1"_s);
    std::vector<NoteDocument> notes;
    for (int i = 0; i < 32; ++i) {
        // One second between notes gives each a distinct time, so the newest-first order does not
        // hinge on a tie.
        now = now.addSeconds(1);
        notes.push_back(note(u"Not %1"_s.arg(i), numbered(u"n%1"_s.arg(i), 1)));
        link(notes.back(), {cat(u"c1"_s)});
    }
    // Of 32 linked notes one goes to the trash, leaving 31. The first page holds notes 30 down to
    // 1, and note 0 is left for the second.
    store.setTrashed(binding, notes[31].summary, true);
    // Deletes the category after the links were made. Listing by it must still work, whereas the
    // sync id at the end that has no row at all is refused.
    db.execute(u"UPDATE categories SET is_deleted = 1"_s);

    const NoteListPage first = store.listLinkedNotes(binding, cat(u"c1"_s));
    ASSERT_EQ(first.items.size(), 30u);
    EXPECT_EQ(first.items.front().id(), notes[30].summary.id());
    ASSERT_TRUE(first.nextCursor);
    const NoteListPage second = store.listLinkedNotes(binding, cat(u"c1"_s), first.nextCursor);
    ASSERT_EQ(second.items.size(), 1u);
    EXPECT_EQ(second.items.front().id(), notes[0].summary.id());
    EXPECT_EQ(second.nextCursor, std::nullopt);
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.listLinkedNotes(binding, cat(u"c-missing"_s)); }),
              kTargetMissing);
}

} // namespace
} // namespace orvel
