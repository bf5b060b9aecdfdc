/*
 * Checks what a notes store does to the SQLite tables when the content of a note is saved: which
 * block rows it writes, which saves it refuses, and what it keeps as revisions. The tests build a
 * note with the fixture, save through the store, and compare the returned document, a fresh open
 * or the raw tables with what is expected. A successful save raises the revision, so the next call
 * has to pass the summary that the last one returned. Refusals are checked by taking a snapshot of
 * the note tables before the call and comparing it afterwards.
 */
#include "data/repositories/notes_store_fixture.h"
#include "data/repositories/sqlite_notes_sync.h"
#include "domain/sync/notes_wire_budget.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;
using testing::kNoteStale;

// Temp triggers record the block rows that are written, which tells a row that was skipped from
// one rewritten with the same values. Start the log once the rows a test prepares are in place,
// then read it after each step.
class NotesContentTest : public testing::NotesStoreTest {
protected:
    // Logs every row change of note_blocks made on the store's own connection; read back
    // sorted by block id.
    void watchBlockWrites()
    {
        // A temp table belongs to this connection and goes away with it, so the log adds nothing
        // to the store's own schema. Creating it a second time would fail, so a test can start the
        // log once.
        db.execute(u"CREATE TEMP TABLE block_writes (kind TEXT, id TEXT)"_s);
        for (const char *kind : {"INSERT", "UPDATE", "DELETE"}) {
            // SQLite gives a DELETE trigger no NEW row and an INSERT trigger no OLD row, so the id
            // has to come from a different one for deletes.
            const QString row = QString::fromLatin1(kind) == u"DELETE"_s ? u"OLD"_s : u"NEW"_s;
            db.execute(u"CREATE TEMP TRIGGER log_block_%1 AFTER %1 ON main.note_blocks "
                       "BEGIN INSERT INTO block_writes VALUES ('%1', %2.id); END"_s.arg(QString::fromLatin1(kind), row));
        }
    }
    // An entry reads like "UPDATE b-3". Reading also empties the log, so a call reports the writes
    // since the previous call; leaving one out would carry its writes into the next expectation.
    // Because of the sort, the order in which the store wrote the rows is not checked.
    QStringList blockWrites()
    {
        QStringList writes;
        for (const SqlRow &row : db.query(u"SELECT kind || ' ' || id AS write FROM block_writes ORDER BY id, kind"_s))
            writes << row.text(u"write"_s);
        db.execute(u"DELETE FROM block_writes"_s);
        return writes;
    }
    // Builds a new body in which the matching block is replaced and the columns keep their ids,
    // weights and block order. The new block is made from the id and the text alone, so a format
    // or table of the old one is not carried over. An id that matches no block gives an equal
    // body.
    static TextDocumentContent withText(const TextDocumentContent &body, const QString &blockId, const QString &text)
    {
        QList<TextDocumentColumn> columns;
        for (const TextDocumentColumn &column : body.columns()) {
            QList<TextDocumentBlock> blocks;
            for (const TextDocumentBlock &b : column.blocks())
                blocks.push_back(b.id() == blockId ? block(b.id(), text) : b);
            columns.push_back(TextDocumentColumn(column.id(), column.weight(), blocks));
        }
        return TextDocumentContent(columns);
    }
};

// The summary carries the revision its holder last saw. The first save takes the note from 1 to 2,
// so a second save that still holds 1 is refused, even though it edits a different block.
TEST_F(NotesContentTest, SecondSaveFromTheSameSummaryIsStaleAndWritesNothing)
{
    const NoteDocument opened = note(u"Plan"_s, numbered(u"b"_s, 2));
    const NoteDocument saved = store.saveContent(binding, opened.summary, withText(opened.content, u"b-1"_s, u"Yeni"_s));
    EXPECT_EQ(saved.summary.revision(), 2);
    EXPECT_EQ(saved.content.encode(), withText(opened.content, u"b-1"_s, u"Yeni"_s).encode());
    const QStringList before = noteTables();

    EXPECT_EQ(errorMessageOf<StateError>(
                  [&] { store.saveContent(binding, opened.summary, withText(opened.content, u"b-2"_s, u"Başka"_s)); }),
              kNoteStale);
    EXPECT_EQ(noteTables(), before);
    EXPECT_EQ(db.value(u"SELECT revision FROM note_documents"_s).toInteger(), 2);
    // The one kept revision comes from the first save and names revision 1 as its source. A second
    // row here would mean that the refused save had left a copy behind.
    const auto kept = db.query(u"SELECT reason, source_revision FROM local_note_revisions"_s);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front().text(u"reason"_s), u"beforeEdit"_s);
    EXPECT_EQ(kept.front().integer(u"source_revision"_s), 1);
}

TEST_F(NotesContentTest, SaveWritesOnlyTheBlockRowsThatChanged)
{
    const TextDocumentContent body = numbered(u"b"_s, 5);
    NoteDocument stored = note(u"Plan"_s, body);
    // Started after the note exists, so the inserts of its five blocks are not in the log.
    watchBlockWrites();

    stored = store.saveContent(binding, stored.summary, stored.content);
    EXPECT_EQ(blockWrites(), QStringList()) << "an unchanged save touches no block";
    EXPECT_EQ(revisions(stored.summary.id()), 1) << "yet it keeps a revision";
    EXPECT_EQ(stored.summary.revision(), 2);

    stored = store.saveContent(binding, stored.summary, withText(stored.content, u"b-3"_s, u"Düzeltildi"_s));
    EXPECT_EQ(blockWrites(), QStringList{u"UPDATE b-3"_s});

    // b-2 moves to a second column: it and the blocks after it in its old column move up.
    const QList<TextDocumentBlock> blocks = stored.content.columns().front().blocks();
    // b-1 stays at position 0 of b-col and is not written. b-3, b-4 and b-5 go from positions 2, 3
    // and 4 to 1, 2 and 3, and b-2 gets a new column and position 0, which makes four updates.
    const TextDocumentContent moved({TextDocumentColumn(u"b-col"_s, 1.0, {blocks[0], blocks[2], blocks[3], blocks[4]}),
                                     TextDocumentColumn(u"b-side"_s, 0.5, {blocks[1]})});
    stored = store.saveContent(binding, stored.summary, moved);
    EXPECT_EQ(blockWrites(), (QStringList{u"UPDATE b-2"_s, u"UPDATE b-3"_s, u"UPDATE b-4"_s, u"UPDATE b-5"_s}));
    EXPECT_EQ(db.value(u"SELECT column_id || ':' || position FROM note_blocks WHERE id = 'b-2'"_s).toText(),
              u"b-side:0"_s);
    EXPECT_EQ(db.value(u"SELECT columns_json FROM note_documents"_s).toText(),
              u"[{\"id\":\"b-col\",\"weight\":1.0},{\"id\":\"b-side\",\"weight\":0.5}]"_s);

    // A deleted block's id stays registered for its note.
    stored = store.saveContent(binding, stored.summary,
                               content(u"b-col"_s, {blocks[0]}));
    EXPECT_EQ(blockWrites(), (QStringList{u"DELETE b-2"_s, u"DELETE b-3"_s, u"DELETE b-4"_s, u"DELETE b-5"_s}));
    // Seven ids: the five blocks plus the columns b-col and b-side, although one column and one
    // block are left in the note.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM note_content_identities WHERE document_id = ?"_s, {stored.summary.id()}), 7);
    EXPECT_EQ(store.open(binding, stored.summary.id()).content.encode(), stored.content.encode());
    EXPECT_EQ(revisions(stored.summary.id()), 4);
}

// A save keeps the texts it worked out for each block and takes them again for an equal
// block, yet it still compares every block with its stored row: rows written elsewhere, by
// another store or by hand, are set right, and a store that never wrote the note changes
// only the block that changed.
TEST_F(NotesContentTest, SaveComparesEveryBlockWithTheRowAsStored)
{
    NoteDocument stored = note(u"Plan"_s, numbered(u"b"_s, 3));
    const auto rowOf = [&](const QString &id) {
        return db.value(u"SELECT block_json || '|' || search_text FROM note_blocks WHERE id = ?"_s, {id}).toText();
    };
    const QString second = rowOf(u"b-2"_s);
    const QString third = rowOf(u"b-3"_s);
    // Both edits run before the log starts, so they do not count as writes of the store. The
    // second one adds just a space after each comma, which a save notices when it compares the
    // exact text of the row.
    db.execute(u"UPDATE note_blocks SET search_text = 'eski' WHERE id = 'b-2'"_s);
    db.execute(u"UPDATE note_blocks SET block_json = replace(block_json, ',', ', ') WHERE id = 'b-3'"_s);
    watchBlockWrites();

    stored = store.saveContent(binding, stored.summary, stored.content);
    EXPECT_EQ(blockWrites(), (QStringList{u"UPDATE b-2"_s, u"UPDATE b-3"_s}));
    EXPECT_EQ(rowOf(u"b-2"_s), second);
    EXPECT_EQ(rowOf(u"b-3"_s), third);

    // This store works on the same database connection, so the temp triggers log its writes too.
    // It needs a binding of its own, but takes the summary that the first store returned.
    SqliteNotesStore other(db.database(), [this] { return now; }, [] { return u"other-id"_s; });
    const NotesStoreSession otherBinding = other.bind();
    stored = other.saveContent(otherBinding, stored.summary, withText(stored.content, u"b-1"_s, u"Başka"_s));
    EXPECT_EQ(blockWrites(), QStringList{u"UPDATE b-1"_s});
    EXPECT_EQ(store.open(binding, stored.summary.id()).content.encode(), stored.content.encode());
}

// A block whose text starts with U+FEFF, under a bold run that covers it, keeps every
// character through the save and the read back, so its run still fits its text.
TEST_F(NotesContentTest, ATextStartingWithUPlusFeffSavesAndReadsBackWhole)
{
    const QString text = QString(QChar(0xfeff)) + u"Kalın"_s;
    // The text is U+FEFF plus five letters, six UTF-16 units, and the run covers all six. If the
    // first character were lost, the text would have five and the run would reach past its end.
    const TextDocumentBlock bold(u"b-1"_s, 0, text, TextDocumentBlockType::paragraph, false, Instant::utc(2024, 3, 1),
                                 DocumentTextFormat(0, {{0, 6, int(DocumentTextMark::bold)}}));
    const TextDocumentContent body = content(u"b-col"_s, {bold});
    NoteDocument stored = note(u"Plan"_s);
    stored = store.saveContent(binding, stored.summary, body);
    EXPECT_EQ(stored.content.encode(), body.encode());
    EXPECT_EQ(store.open(binding, stored.summary.id()).content.encode(), body.encode());
    stored = store.saveContent(binding, stored.summary, withText(body, u"b-1"_s, text + u"!"_s));
    EXPECT_EQ(store.open(binding, stored.summary.id()).content.columns()[0].blocks()[0].text(), text + u"!"_s);
}

// 0.0 and -0.0 are equal numbers but are written apart, so a block that differs from the
// one saved before only in that sign is written again.
TEST_F(NotesContentTest, SpacingThatDiffersOnlyInItsSignIsWrittenAgain)
{
    const auto spaced = [](double spaceBefore) {
        const DocumentTextStyle style(DocumentBlockStyle(true, DocumentListStyle::none, DocumentAlignment::start,
                                                         std::nullopt, spaceBefore, 0));
        return content(u"s-col"_s, {TextDocumentBlock(u"s-1"_s, 0, u"Alıntı"_s, TextDocumentBlockType::paragraph, false,
                                                      Instant::utc(2024, 3, 1), DocumentTextFormat(0, {}, style))});
    };
    NoteDocument stored = note(u"Plan"_s, spaced(0.0));
    watchBlockWrites();
    // The note is created with 0.0, so -0.0 has to come first for both rounds to differ from the
    // stored row. A comparison with == would see no change in either round. The key and colon in
    // the expected text keep 0.0 from matching inside -0.0.
    for (const auto &[spaceBefore, written] :
         {std::pair{-0.0, u"\"space_before\":-0.0,"_s}, std::pair{0.0, u"\"space_before\":0.0,"_s}}) {
        stored = store.saveContent(binding, stored.summary, spaced(spaceBefore));
        EXPECT_EQ(blockWrites(), QStringList{u"UPDATE s-1"_s}) << written.toStdString();
        EXPECT_TRUE(db.value(u"SELECT block_json FROM note_blocks"_s).toText().contains(written)) << written.toStdString();
    }
}

TEST_F(NotesContentTest, BlockIdOfAnotherNoteFailsTheWholeSave)
{
    const NoteDocument first = note(u"Birinci"_s, numbered(u"a"_s, 2));
    const NoteDocument second = note(u"İkinci"_s, numbered(u"b"_s, 2));
    const QStringList before = noteTables();

    // The change to b-1 is valid by itself, and a-1 belongs to the first note. The save must fail
    // as a whole, so the new text of b-1 may not remain either.
    const TextDocumentContent stolen =
        content(u"b-col"_s, {block(u"b-1"_s, u"Değişti"_s), block(u"a-1"_s, u"Başkasının"_s)});
    EXPECT_THROW(store.saveContent(binding, second.summary, stolen), SqliteError);
    // Creating a note meets the same rule: its block id a-1 is taken, and no row of the new note
    // may be left.
    EXPECT_THROW(store.createDocument(binding, numbered(u"a"_s, 1), std::nullopt, u"Kopya"_s), SqliteError);
    EXPECT_EQ(noteTables(), before);
    EXPECT_EQ(store.open(binding, first.summary.id()).content.encode(), first.content.encode());
    EXPECT_EQ(store.open(binding, second.summary.id()).summary, second.summary);
}

TEST_F(NotesContentTest, ContentOverTheWireBudgetIsRefusedBeforeAnythingIsWritten)
{
    const NoteDocument stored = note(u"Plan"_s);
    const QStringList before = noteTables();
    // An ASCII letter is one byte in UTF-8, so this text alone takes 1,048,576 bytes, before the
    // ids and the JSON around it.
    const TextDocumentContent huge = content(u"h-col"_s, {block(u"h-1"_s, QString(1048576, u'a'))});
    const QString message = u"Not verisi geçersiz, desteklenmiyor veya Sync boyut sınırını aşıyor."_s;
    EXPECT_EQ(errorMessageOf<FormatError>([&] { store.saveContent(binding, stored.summary, huge); }), message);
    EXPECT_EQ(errorMessageOf<FormatError>([&] { store.createDocument(binding, huge, std::nullopt, u"Büyük"_s); }),
              message);
    EXPECT_EQ(noteTables(), before);
}

// A save counts the wire bytes of the blocks it did not touch too: with every block but
// one long one unchanged, the note fits at exactly the budget and not one byte over.
TEST_F(NotesContentTest, SaveOfAFewBlocksStillCountsTheWholeNoteAgainstTheWireBudget)
{
    const QString long1 = QString(1000, u'a');
    QList<TextDocumentBlock> blocks{block(u"w-1"_s, long1)};
    // Thirty-nine blocks of 20,000 letters and the first of 1,000 give 781,000 bytes of text.
    // ASCII letters are used so that one more letter is exactly one more byte.
    for (int i = 2; i <= 40; ++i)
        blocks.push_back(block(u"w-%1"_s.arg(i), QString(20000, u'b')));
    NoteDocument stored = note(u"Plan"_s, content(u"w-col"_s, blocks));
    // Every save below gets a later clock time, so its time keeps the millisecond form,
    // and its revision keeps one digit.
    now = now.addSeconds(60);
    // Swaps letters for as many others, so the text keeps its length. The document it returns has
    // the time and revision forms that the later saves will have, which makes its size a fair base
    // for the sum below.
    stored = store.saveContent(binding, stored.summary, withText(stored.content, u"w-2"_s, QString(20000, u'c')));
    now = now.addSeconds(60);
    const std::size_t size = writeJsonUtf8(SqliteNotesSyncAdapter::documentWire(stored).toJson()).size();
    // The subtraction below is unsigned and would wrap round to a huge number if the note were
    // already over the budget.
    ASSERT_LT(size, kNotesWireBudgetBytes);
    // The room left is added to the 1,000 letters that w-1 has now. With 500 bytes left, for
    // example, fitting would be 1,500, and 1,501 letters must be refused.
    const qsizetype fitting = long1.size() + qsizetype(kNotesWireBudgetBytes - size);

    const QStringList before = noteTables();
    EXPECT_EQ(errorMessageOf<FormatError>([&] {
                  store.saveContent(binding, stored.summary, withText(stored.content, u"w-1"_s, QString(fitting + 1, u'a')));
              }),
              u"Not verisi geçersiz, desteklenmiyor veya Sync boyut sınırını aşıyor."_s);
    EXPECT_EQ(noteTables(), before);
    // The refused save did not raise the revision, so the same summary is still current here.
    const NoteDocument full =
        store.saveContent(binding, stored.summary, withText(stored.content, u"w-1"_s, QString(fitting, u'a')));
    EXPECT_EQ(writeJsonUtf8(SqliteNotesSyncAdapter::documentWire(full).toJson()).size(), kNotesWireBudgetBytes);
    EXPECT_EQ(store.open(binding, stored.summary.id()).content.encode(), full.content.encode());
}

TEST_F(NotesContentTest, OnlyARestoreChangesATrashedNote)
{
    NoteDocument stored = note(u"Plan"_s);
    const NoteFolder folder = store.createFolder(binding, u"İş"_s, std::nullopt);
    stored = store.setTrashed(binding, stored.summary, true);
    EXPECT_EQ(stored.summary.trashedAt(), stored.summary.updatedAt());
    const QString trashed = u"Önce notu çöp kutusundan geri getirin."_s;
    // Trashing again is refused like an edit. None of the three refused calls changes the
    // revision, so the restore below can use the same summary.
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.setTrashed(binding, stored.summary, true); }), trashed);
    EXPECT_EQ(errorMessageOf<StateError>([&] { store.saveContent(binding, stored.summary, stored.content); }), trashed);
    EXPECT_EQ(errorMessageOf<StateError>(
                  [&] { store.updateMetadata(binding, stored.summary, folder.id, u"Yeni ad"_s); }),
              trashed);

    stored = store.setTrashed(binding, stored.summary, false);
    EXPECT_EQ(stored.summary.trashedAt(), std::nullopt);
    // Restoring a live note is accepted and counts as a change, which is why beforeRestore is
    // expected twice below.
    stored = store.setTrashed(binding, stored.summary, false);
    stored = store.updateMetadata(binding, stored.summary, folder.id, u" Yeni ad "_s);
    EXPECT_EQ(stored.summary.title(), u"Yeni ad"_s);
    EXPECT_EQ(stored.summary.folderId(), folder.id);
    QStringList reasons;
    for (const SqlRow &row : db.query(u"SELECT reason FROM local_note_revisions ORDER BY source_revision"_s))
        reasons << row.text(u"reason"_s);
    // Ordered by source revision: the trash starts from 1, the restores from 2 and 3, and the
    // rename from 4. The refused calls add no entry.
    EXPECT_EQ(reasons, (QStringList{u"beforeTrash"_s, u"beforeRestore"_s, u"beforeRestore"_s, u"beforeEdit"_s}));
    EXPECT_EQ(db.value(u"SELECT title_search FROM note_documents"_s).toText(), u"yeni ad"_s);
}

} // namespace
} // namespace orvel
