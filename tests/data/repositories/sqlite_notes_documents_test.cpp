/*
 * Checks how a notes store arranges folders and notes and finds them again: moving and trashing
 * folders, listing live and trashed items, searching, paging and duplicating. The tests create
 * folders and notes through the store under a clock they can set, then compare the names, titles
 * or excerpts that the lists return. Folder and note changes pass the object or summary last
 * returned, because one with an older revision is refused as stale. Where a state is meant to come
 * from elsewhere, a test writes it with SQL.
 */
#include "data/repositories/notes_store_fixture.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;
using testing::kNoteStale;

class NotesDocumentsTest : public testing::NotesStoreTest {
protected:
    // Reads the stored text straight from the table, so two trash times can be compared exactly. A
    // live folder gives nullopt. The folder must exist, since front() needs a row.
    std::optional<QString> trashedAt(const QString &folderId)
    {
        return db.query(u"SELECT trashed_at FROM note_folders WHERE id = ?"_s, {folderId}).front().optionalText(u"trashed_at"_s);
    }
    QStringList names(const std::vector<NoteFolder> &folders)
    {
        QStringList list;
        for (const NoteFolder &folder : folders)
            list << folder.name;
        return list;
    }
    // The titles of a search page (or a folder page for an empty query) and its excerpts.
    QStringList titles(const NoteListPage &page)
    {
        QStringList list;
        for (const NoteSummary &summary : page.items)
            list << summary.title();
        return list;
    }
    // Passes no folder and asks for up to 50 notes. The trashed flag chooses between the live
    // notes and the trash, so one call does not mix them.
    NoteListPage search(const QString &query, bool trashed = false)
    {
        return store.listDocuments(binding, std::nullopt, 50, query, trashed);
    }
};

// The folders start as a chain, A over b over C. Moving A under C would close a ring, and the
// check has to look further than the direct parent to see it, because C lies in b and not in A
// itself.
TEST_F(NotesDocumentsTest, FoldersMoveOnlyOutsideThemselvesAndTrashOnlyWhenEmpty)
{
    const NoteFolder a = store.createFolder(binding, u"  A  "_s, std::nullopt);
    const NoteFolder b = store.createFolder(binding, u"b"_s, a.id);
    const NoteFolder c = store.createFolder(binding, u"C"_s, b.id);
    EXPECT_EQ(a.name, u"A"_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.updateFolder(binding, a, u"A"_s, c.id); }),
              u"Klasör kendi altına taşınamaz."_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.updateFolder(binding, a, u"A"_s, u"missing"_s); }),
              u"Klasör bulunamadı."_s);
    // Takes b and, with it, C out of A. This makes A empty of folders, so the refusal to trash it
    // further down can come from the trashed note alone.
    const NoteFolder movedB = store.updateFolder(binding, b, u"b"_s, std::nullopt);
    EXPECT_EQ(movedB.revision, 2);
    EXPECT_EQ(names(store.listFolders(binding, std::nullopt)), (QStringList{u"A"_s, u"b"_s}));
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.updateFolder(binding, b, u"B"_s, std::nullopt); }), kNoteStale)
        << "the loaded revision is stale even when nothing else differs";

    // A folder that holds only a trashed note is not empty.
    const NoteDocument inside = note(u"İçeride"_s, numbered(u"i"_s, 1), a.id);
    store.setTrashed(binding, inside.summary, true);
    // The earlier updates of A were all refused, so the object from its creation still has the
    // current revision. The last argument asks for the trash; without it the trash state is left
    // as it is.
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.updateFolder(binding, a, u"A"_s, std::nullopt, true); }),
              u"Klasör boş değil. Önce içindeki not ve klasörleri taşıyın."_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.updateFolder(binding, movedB, u"b"_s, std::nullopt, true); }),
              u"Klasör boş değil. Önce içindeki not ve klasörleri taşıyın."_s)
        << "a folder that holds a folder is not empty";
    const NoteFolder trashedC = store.updateFolder(binding, c, u"C"_s, b.id, true);
    EXPECT_EQ(names(store.listFolders(binding, b.id, true)), QStringList{u"C"_s});
    // The refusal depends on the stored state of the folder: c is the object from before the
    // trashing, but just its id is passed.
    EXPECT_EQ(errorMessageOf<StateError>([&] { note(u"Çöpte"_s, numbered(u"t"_s, 1), c.id); }),
              u"Hedef klasör çöp kutusunda."_s);
    EXPECT_EQ(trashedC.revision, 2);
}

// The trash is one list: what was trashed is there wherever it lay, and nothing live is.
TEST_F(NotesDocumentsTest, TheTrashListsEveryTrashedNoteAndFolderWhereverTheyLie)
{
    const NoteFolder home = store.createFolder(binding, u"Ev"_s, std::nullopt);
    const NoteFolder deep = store.createFolder(binding, u"Derin"_s, home.id);
    const NoteFolder gone = store.createFolder(binding, u"Giden"_s, deep.id);
    // Name and parent are passed unchanged, so the trash flag is the one thing that differs.
    store.updateFolder(binding, gone, gone.name, gone.parentId, true);
    const NoteFolder loose = store.createFolder(binding, u"Boş"_s, std::nullopt);
    store.updateFolder(binding, loose, loose.name, loose.parentId, true);
    store.setTrashed(binding, note(u"Kökte"_s).summary, true);
    store.setTrashed(binding, note(u"Derinde"_s, numbered(u"d"_s, 1), deep.id).summary, true);
    note(u"Duran"_s, numbered(u"s"_s, 1), deep.id);

    // The root and a deep folder must give the same trash, as the folder argument does not narrow
    // it. The note titles are sorted before they are compared, so this test does not depend on
    // their order.
    for (const std::optional<QString> &folder : {std::optional<QString>(), std::optional<QString>(deep.id)}) {
        SCOPED_TRACE(folder.value_or(u"kök"_s).toStdString());
        EXPECT_EQ(names(store.listFolders(binding, folder, true)), (QStringList{u"Boş"_s, u"Giden"_s}));
        QStringList trashed = titles(store.listDocuments(binding, folder, 50, QString(), true));
        trashed.sort();
        EXPECT_EQ(trashed, (QStringList{u"Derinde"_s, u"Kökte"_s}));
    }
    EXPECT_EQ(names(store.listFolders(binding, deep.id)), QStringList{}) << "a trashed folder is not live";
    // For live notes the folder does count: Duran is listed, and the trashed note from the same
    // folder is not.
    EXPECT_EQ(titles(store.listDocuments(binding, deep.id, 50, QString(), false)), QStringList{u"Duran"_s});
}

// A rename or a move says nothing about the trash: a trashed folder stays trashed.
TEST_F(NotesDocumentsTest, RenamingOrMovingATrashedFolderKeepsItInTheTrash)
{
    const NoteFolder home = store.createFolder(binding, u"Ev"_s, std::nullopt);
    NoteFolder old = store.createFolder(binding, u"Eski"_s, std::nullopt);
    old = store.updateFolder(binding, old, u"Eski"_s, std::nullopt, true);
    const std::optional<QString> firstTrashed = trashedAt(old.id);
    // Without a time here, the comparisons below could hold between two empty values.
    ASSERT_TRUE(firstTrashed);

    // A minute later, a trash time that was written anew would differ from the first one.
    now = now.addSeconds(60);
    old = store.updateFolder(binding, old, u"Arşiv"_s, std::nullopt);
    EXPECT_EQ(trashedAt(old.id), firstTrashed);
    old = store.updateFolder(binding, old, u"Arşiv"_s, home.id);
    EXPECT_EQ(trashedAt(old.id), firstTrashed);
    EXPECT_EQ(names(store.listFolders(binding, home.id, true)), QStringList{u"Arşiv"_s});
    EXPECT_TRUE(store.listFolders(binding, home.id).empty());
    old = store.updateFolder(binding, old, u"Arşiv"_s, home.id, true);
    EXPECT_EQ(trashedAt(old.id), firstTrashed) << "trashing again keeps the first trash time";
    // Creation gives revision 1, and the trash, the rename, the move and the second trash add one
    // each. Trashing again counts as a change although the time stays.
    EXPECT_EQ(old.revision, 5);

    // Its parent put in the trash by another device: it cannot come back there.
    db.execute(u"UPDATE note_folders SET trashed_at = updated_at WHERE id = ?"_s, {home.id});
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.updateFolder(binding, old, u"Arşiv"_s, home.id, false); }),
              u"Hedef klasör çöp kutusunda."_s);
    // Restoring and moving in one call works, because the parent that is checked is the new one.
    // The refused call before it left the revision at 5, so old is still current.
    old = store.updateFolder(binding, old, u"Arşiv"_s, std::nullopt, false);
    EXPECT_EQ(trashedAt(old.id), std::nullopt);
}

TEST_F(NotesDocumentsTest, SearchTakesPercentUnderscoreAndBackslashLiterally)
{
    // Each title with a special character is followed by one that differs just there. If the
    // underscore worked as a LIKE wildcard, a_b would also find AxB, and a bare percent sign would
    // find all six. The prefix comes from a counter because two notes cannot share block ids.
    for (const QString &title : {u"%100 hazır"_s, u"100 hazır"_s, u"A_B"_s, u"AxB"_s, u"C:\\yol"_s, u"C:yol"_s})
        note(title, numbered(u"n%1"_s.arg(issuedIds), 1));
    EXPECT_EQ(titles(search(u"%"_s)), QStringList{u"%100 hazır"_s});
    EXPECT_EQ(titles(search(u"a_b"_s)), QStringList{u"A_B"_s});
    EXPECT_EQ(titles(search(u"_"_s)), QStringList{u"A_B"_s});
    EXPECT_EQ(titles(search(u"\\"_s)), QStringList{u"C:\\yol"_s});
    EXPECT_EQ(titles(search(u"  hazır "_s)), (QStringList{u"100 hazır"_s, u"%100 hazır"_s}))
        << "the query is trimmed; newest first";
}

TEST_F(NotesDocumentsTest, SearchExcerptSurroundsTheMatchInCodePoints)
{
    // 300 code points, one of them outside the BMP, the word "hedef" near either end.
    QString text = u"hedef\U0001F600"_s + QString(294, u'a');
    const QString lastWord = u"zirve"_s;
    // The word replaces as many letters as it has, so the length stays at 300 code points, or 301
    // UTF-16 units. It starts at unit 291 and leaves five letters after it.
    text.replace(text.size() - 10, lastWord.size(), lastWord);
    ASSERT_EQ(text.toUcs4().size(), 300);
    const NoteDocument found = note(u"Uzun"_s, content(u"u-col"_s, {block(u"u-1"_s, text)}));
    note(u"Sadece hedef başlıkta"_s, numbered(u"t"_s, 1));

    const NoteListPage nearStart = search(u"HEDEF"_s);
    ASSERT_EQ(titles(nearStart), (QStringList{u"Sadece hedef başlıkta"_s, u"Uzun"_s}));
    EXPECT_EQ(nearStart.items[0].searchExcerpt(), std::nullopt) << "only the title matched";
    // The emoji takes two units but counts as one character, so a cut that counted units would end
    // one letter earlier. No ellipsis stands in front, because the excerpt starts where the text
    // does.
    EXPECT_EQ(nearStart.items[1].searchExcerpt(), text.left(119) + u"…"_s) << "118 code points, 119 UTF-16 units";

    const NoteListPage nearEnd = search(lastWord);
    ASSERT_EQ(nearEnd.items.size(), 1u);
    // This part has no surrogate pair, so units and code points agree. The excerpt starts at unit
    // 183, which puts 108 letters before the match and the last five after it.
    EXPECT_EQ(nearEnd.items[0].searchExcerpt(), u"…"_s + text.right(118));
    EXPECT_EQ(nearEnd.items[0].id(), found.summary.id());
}

TEST_F(NotesDocumentsTest, TableCellsAreSearchedOnLinesOfTheirOwn)
{
    const DocumentTable table(u"tab"_s, {u"k1"_s, u"k2"_s},
                              {DocumentTableRow(u"r1"_s, {DocumentTableCell(u"c1"_s, u"Bütçe"_s),
                                                          DocumentTableCell(u"c2"_s, u"Kira ödemesi"_s)})});
    note(u"Tablolu"_s, content(u"x-col"_s, {block(u"x-1"_s, u"Aylık"_s, table)}));
    // The search text is folded and has one line for the block and one for each cell. The excerpt
    // below still shows the capital K of the cell, so it is not taken from this folded text.
    EXPECT_EQ(db.value(u"SELECT search_text FROM note_blocks"_s).toText(), u"aylık\nbütçe\nkira ödemesi"_s);
    const NoteListPage page = search(u"ÖDEMESİ"_s);
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].searchExcerpt(), u"Kira ödemesi"_s);
    EXPECT_TRUE(search(u"aylık bütçe"_s).items.empty()) << "the block text and a cell are separate lines";
}

// The text is stored once as a title and once in a block, and found tells whether the query must
// hit both notes or neither.
struct FoldingCase {
    const char *text;
    const char *query;
    bool found;
};

// Capital dotted İ folds to i and capital I to dotless ı, then everything is lower-cased.
const FoldingCase kFoldingCases[] = {
    {"IŞIK", "ışık", true},         {"IŞIK", "işik", false},       {"İstanbul", "istanbul", true},
    {"istanbul", "İSTANBUL", true}, {"KIRMIZI", "kirmizi", false}, {"kırmızı", "KIRMIZI", true},
    {"Çiçek", "ÇİÇEK", true},       {"ÖZGÜR", "özgür", true},      {"irmak", "IRMAK", false},
};

TEST_F(NotesDocumentsTest, SearchFoldsTurkishCaseInTitlesAndBlocks)
{
    // IŞIK folds to ışık, so işik misses it because of the dot. In the same way IRMAK becomes
    // ırmak and does not find irmak.
    for (const FoldingCase &c : kFoldingCases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.query);
        const QString text = QString::fromUtf8(c.text);
        const NoteDocument titled = note(text, numbered(u"t%1"_s.arg(issuedIds), 1));
        const NoteDocument written = note(u"Not"_s, content(u"w%1-col"_s.arg(issuedIds), {block(u"w%1"_s.arg(issuedIds), text)}));
        const NoteListPage page = search(QString::fromUtf8(c.query));
        EXPECT_EQ(page.items.size(), c.found ? 2u : 0u);
        if (c.found) {
            // The newer note comes first, and it is the one that matched in its block. The other
            // matched in its title, which gives no excerpt.
            EXPECT_EQ(page.items[0].searchExcerpt(), text);
        }
        // Takes both notes out of the live search before the next case. Otherwise İSTANBUL would
        // also find the two notes of the case before it, four in place of two.
        store.setTrashed(binding, titled.summary, true);
        store.setTrashed(binding, written.summary, true);
    }
}

TEST_F(NotesDocumentsTest, PagesOfFiftyEndWithACursorWhileMoreFollow)
{
    QStringList created;
    for (int i = 0; i < 51; ++i) {
        // Gives each note a time of its own, so newest first is a fixed order. Prepending the ids
        // builds the expected list in that order.
        now = now.addSeconds(1);
        created.prepend(note(u"Toplantı %1"_s.arg(i), numbered(u"p%1"_s.arg(i), 1)).summary.id());
    }
    const NoteListPage first = search(u"toplantı"_s);
    ASSERT_EQ(first.items.size(), 50u);
    ASSERT_TRUE(first.nextCursor);
    // The cursor marks the last note already shown, and the next page starts after it. With 51
    // notes the second page has one, and no cursor follows because nothing is left.
    EXPECT_EQ(*first.nextCursor, first.items.back().cursor());
    const NoteListPage second = store.listDocuments(binding, std::nullopt, 50, u"toplantı"_s, false, first.nextCursor);
    ASSERT_EQ(second.items.size(), 1u);
    EXPECT_EQ(second.nextCursor, std::nullopt);

    QStringList listed;
    for (const NoteListPage *page : {&first, &second})
        for (const NoteSummary &summary : page->items)
            listed << summary.id();
    EXPECT_EQ(listed, created) << "every note once, newest first";
    EXPECT_EQ(store.listDocuments(binding, std::nullopt, 50, QString(), false).items.size(), 50u)
        << "the root lists the same way";
    EXPECT_EQ(errorMessageOf<ArgumentError>([&] { store.listDocuments(binding, std::nullopt, 201, QString(), false); }),
              u"must be between 1 and 200"_s);
}

// A time that got microseconds (the clock went back) is later than the same millisecond without.
TEST_F(NotesDocumentsTest, ListOrdersUpdateTimesOfBothFractionLengthsByTheirInstants)
{
    const NoteFolder folder = store.createFolder(binding, u"İş"_s, std::nullopt);
    NoteDocument later = note(u"Sonra"_s, numbered(u"l"_s, 1), folder.id);
    const NoteDocument earlier = note(u"Önce"_s, numbered(u"e"_s, 1), folder.id);
    note(u"Kökte"_s, numbered(u"r"_s, 1));
    // The clock goes back an hour, yet the update time of a saved note must still move forward.
    // The store adds one microsecond to the old time, which needs six fraction digits.
    now = Instant::utc(2024, 3, 4, 9);
    later = store.saveContent(binding, later.summary, later.content);
    ASSERT_EQ(noteStoredTime(later.summary.updatedAt()), u"2024-03-04T10:00:00.000001Z"_s);
    ASSERT_EQ(noteStoredTime(earlier.summary.updatedAt()), u"2024-03-04T10:00:00.000Z"_s);

    // Compared as text, the order would be wrong: after the shared ".000" comes 0 in one time and
    // Z in the other, and Z sorts higher. A page size of one makes the cursor follow the same
    // order too.
    const NoteListPage first = store.listDocuments(binding, folder.id, 1, QString(), false);
    EXPECT_EQ(titles(first), QStringList{u"Sonra"_s});
    const NoteListPage second = store.listDocuments(binding, folder.id, 1, QString(), false, first.nextCursor);
    EXPECT_EQ(titles(second), QStringList{u"Önce"_s});
    EXPECT_EQ(second.nextCursor, std::nullopt);
}

TEST_F(NotesDocumentsTest, TrashViewSearchFindsOnlyTrashedNotes)
{
    const NoteDocument gone = note(u"Eski rapor"_s, numbered(u"g"_s, 1));
    note(u"Yeni rapor"_s, numbered(u"k"_s, 1));
    store.setTrashed(binding, gone.summary, true);
    EXPECT_EQ(titles(search(u"rapor"_s, true)), QStringList{u"Eski rapor"_s});
    EXPECT_EQ(titles(search(u"rapor"_s)), QStringList{u"Yeni rapor"_s});
}

// Puts the ids of columns, blocks and tables into one set, so a single intersection shows whether
// two bodies share an id of any of these kinds.
QSet<QString> identitiesOf(const TextDocumentContent &body)
{
    QSet<QString> ids;
    for (const TextDocumentColumn &column : body.columns()) {
        ids.insert(column.id());
        for (const TextDocumentBlock &b : column.blocks()) {
            ids.insert(b.id());
            if (b.tableData())
                for (const QString &id : b.tableData()->identities())
                    ids.insert(id);
        }
    }
    return ids;
}

TEST_F(NotesDocumentsTest, DuplicatesAreIndependentNotesUnderFreshIds)
{
    const DocumentTable table(u"tab"_s, {u"k1"_s}, {DocumentTableRow(u"r1"_s, {DocumentTableCell(u"c1"_s, u"Hücre"_s)})});
    NoteDocument source = note(u"Kaynak"_s, content(u"s-col"_s, {block(u"s-1"_s, u"Metin"_s, table)}));
    source = store.setTrashed(binding, source.summary, true);
    // A trashed note can be duplicated, and the copy is live. Duplicating does not change the
    // source, so its summary is still current for the second copy.
    const NoteDocument first = store.duplicate(binding, source.summary, std::nullopt, u"Kopya 1"_s);
    const NoteDocument second = store.duplicate(binding, source.summary, std::nullopt, u"Kopya 2"_s);

    EXPECT_TRUE(identitiesOf(first.content).intersect(identitiesOf(source.content)).isEmpty());
    EXPECT_TRUE(identitiesOf(first.content).intersect(identitiesOf(second.content)).isEmpty());
    // The encoded bodies contain the ids and must differ, so the plain text is compared.
    EXPECT_EQ(first.content.plainText(), source.content.plainText());
    EXPECT_EQ(first.summary.revision(), 1);
    EXPECT_EQ(first.summary.trashedAt(), std::nullopt);
    // The one revision comes from the trashing above.
    EXPECT_EQ(revisions(source.summary.id()), 1) << "the source gets no revision";

    // The result is dropped on purpose: first.summary stays at revision 1 and is stale for the
    // duplicate call below. The second copy must not notice this edit.
    store.saveContent(binding, first.summary, numbered(u"z"_s, 1));
    EXPECT_EQ(store.open(binding, second.summary.id()).content.encode(), second.content.encode());
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.duplicate(binding, first.summary, std::nullopt, u"Eski"_s); }),
              kNoteStale);
}

} // namespace
} // namespace orvel
