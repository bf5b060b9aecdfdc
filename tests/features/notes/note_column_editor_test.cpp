/*
 * Edits note columns through the editor's controller and checks what the two exports make of them.
 * exportColumn() gives the rows as they are now; exportRecoveryColumn() also takes pending table
 * drafts and puts back rows that a draft still needs. The recovery tests share RecoveryColumn,
 * which records the rows before any edit, so that a draft can describe a row that has since been
 * deleted. Ids and, in most tests, the clock are passed in, which lets a test name the exact id a
 * new row receives.
 */
#include "features/notes/session/note_column_editor.h"

#include "core/errors/errors.h"
#include "data/planner_test_database.h"
#include "domain/document/text_document_content.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using orvel::testing::errorMessageOf;

namespace orvel {
namespace {

TextDocumentBlock block(const QString &id, const QString &text, int depth = 0,
                        std::optional<DocumentTable> table = std::nullopt)
{
    return TextDocumentBlock(id, depth, text, TextDocumentBlockType::paragraph, false, Instant::utc(2024, 3, 1), {},
                             std::move(table));
}

QStringList idsOf(const TextDocumentColumn &column)
{
    QStringList ids;
    for (const TextDocumentBlock &b : column.blocks())
        ids.push_back(b.id());
    return ids;
}

// Ids counted up, so a test sees which new id a row got.
NoteColumnEditor::IdSource countingIds()
{
    // The counter lives inside the lambda, so each call of countingIds() starts again at "new-1"
    // and tests do not affect each other's ids.
    return [next = 0]() mutable { return u"new-%1"_s.arg(++next); };
}

TEST(NoteColumnEditorTest, AnEmptyColumnExportsNoBlocksUntilItsRowHoldsSomething)
{
    NoteColumnEditor editor(TextDocumentColumn(u"col"_s, 2.0, {}), systemClock, countingIds());
    EXPECT_TRUE(editor.exportColumn(2.0).blocks().isEmpty());
    // Indents the placeholder row and then types into it. The text turns it into a real block,
    // which takes the first id from the source.
    editor.controller().indentSelection();
    editor.controller().replaceSelection(u"x"_s);
    const TextDocumentColumn typed = editor.exportColumn(2.0);
    ASSERT_EQ(typed.blocks().size(), 1);
    EXPECT_EQ(typed.blocks()[0].id(), u"new-1"_s);
    EXPECT_EQ(typed.weight(), 2.0);

    // A stored empty block is a block, not the placeholder.
    NoteColumnEditor stored(TextDocumentColumn(u"col2"_s, 1.0, {block(u"e1"_s, QString())}));
    EXPECT_EQ(idsOf(stored.exportColumn(1.0)), QStringList{u"e1"_s});
}

TEST(NoteColumnEditorTest, StoredRowsKeepTheirIdsAndNewRowsNeverReuseOne)
{
    // The factory first offers ids the column already uses, then a fresh one.
    QStringList offered{u"col"_s, u"a"_s, u"fresh"_s};
    NoteColumnEditor editor(TextDocumentColumn(u"col"_s, 1.0, {block(u"a"_s, u"Bir"_s)}), systemClock,
                            [&offered] { return offered.takeFirst(); });
    EditorDocumentController &controller = editor.controller();
    // Offset 3 is the end of "Bir", so the newline opens an empty second row and leaves row "a"
    // whole.
    controller.setSelection(EditorTextSelection::collapsed(3));
    controller.insertNewline();
    controller.replaceSelection(u"İki"_s);
    // The new row needs an id. This export is offered "col", the column's own id, and the next one
    // "a", the id of the first row; both throw. Each failure uses up one offer, so the third
    // export reaches "fresh".
    EXPECT_EQ(errorMessageOf<FormatError>([&] { editor.exportColumn(1.0); }),
              u"Note block identity is invalid or reused."_s);
    EXPECT_EQ(errorMessageOf<FormatError>([&] { editor.exportColumn(1.0); }),
              u"Note block identity is invalid or reused."_s);
    EXPECT_EQ(idsOf(editor.exportColumn(1.0)), (QStringList{u"a"_s, u"fresh"_s}));
    // The offers are used up by now, so this export can only work if the row remembers "fresh" and
    // asks for no other id.
    EXPECT_EQ(idsOf(editor.exportColumn(1.0)), (QStringList{u"a"_s, u"fresh"_s})) << "the id stays with its row";
}

TEST(NoteColumnEditorTest, ADisposedEditorRefusesBothExports)
{
    NoteColumnEditor editor(TextDocumentColumn(u"col"_s, 1.0, {}));
    editor.dispose();
    // A second dispose() must do no harm, so that an owner need not track whether it has already
    // been called.
    editor.dispose();
    EXPECT_TRUE(editor.controller().isDisposed());
    EXPECT_EQ(errorMessageOf<StateError>([&] { editor.exportColumn(1.0); }), u"Note column editor is disposed."_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { editor.exportRecoveryColumn({}, 1.0); }),
              u"Note column editor is disposed."_s);
}

// The recovery copy of a column "Giriş / Bölüm / (indented) table row / Son" whose table
// has a pending cell edit, after the rows were edited in different ways.
struct RecoveryColumn {
    RecoveryColumn()
    {
        // Taken before any edit. Drafts are built from this list and from row 2, the table row,
        // even after the live document has lost that row.
        const EditorRowList rows = editor.controller().rows();
        snapshot = rows;
        tableRow = rows[2];
        cellId = table.rows()[0].cells()[0].id();
    }
    EditorPendingTableDraftHandle draftOf(const EditorRow &source, const EditorRowList &rows, const QString &text)
    {
        // Builds a draft as if the user had typed `text` into the first cell without committing
        // it: the candidate holds the new cell text, while the source row and its table stay as
        // they were.
        const DocumentTable candidate = source.table()->updateCell(cellId, {.text = text});
        return std::make_shared<EditorPendingTableDraft>(
            cellId, std::make_shared<const DocumentTable>(*source.table()), source, rows, candidate,
            EditorEditingValue{.text = text, .selection = EditorTextSelection::collapsed(int(text.size()))});
    }
    // Removes the rows' text from `from` to `to` in the column's text.
    void removeText(int from, int to)
    {
        // Offsets count each line break as one character, so a range that starts on a break
        // removes whole rows without leaving an empty one behind.
        editor.controller().setSelection(EditorTextSelection::range(from, to));
        editor.controller().deleteBackward();
    }
    static QStringList textsOf(const TextDocumentColumn &column)
    {
        QStringList texts;
        for (const TextDocumentBlock &b : column.blocks())
            texts.push_back(b.text());
        return texts;
    }

    // Declared before `editor`, because members are initialized in order and the editor's
    // initializer puts a copy of this table into row "t".
    DocumentTable table = DocumentTable::blank();
    NoteColumnEditor editor{TextDocumentColumn(u"col"_s, 1.0,
                                               {block(u"a"_s, u"Giriş"_s), block(u"p"_s, u"Bölüm"_s),
                                                block(u"t"_s, u"Tablo"_s, 1, table), block(u"b"_s, u"Son"_s)}),
                            systemClock, countingIds()};
    EditorRowList snapshot;
    std::optional<EditorRow> tableRow;
    QString cellId;
};

class NoteRecoveryColumnTest : public ::testing::Test, public RecoveryColumn {};

TEST_F(NoteRecoveryColumnTest, DeletedRowsComeBackAtTheirPlaceWithTheEditedTable)
{
    struct Case {
        const char *name;
        int removeFrom; // in "Giriş\nBölüm\nTablo\nSon"
        int removeTo;
        QStringList texts;
        QStringList ids;
        int liveRows;
    };
    // "Giriş" ends at 5, "Bölüm" at 11, "Tablo" at 17 and "Son" at 21. Removing 11 to 17 takes
    // "\nTablo" and leaves 3 rows. In the last case the draft brings back "t" and its parent "p",
    // but "Son" stays deleted because nothing pending depends on it.
    const Case cases[] = {
        {"nothing deleted", 0, 0, {u"Giriş"_s, u"Bölüm"_s, u"Tablo"_s, u"Son"_s}, {u"a"_s, u"p"_s, u"t"_s, u"b"_s}, 4},
        {"the table row", 11, 17, {u"Giriş"_s, u"Bölüm"_s, u"Tablo"_s, u"Son"_s}, {u"a"_s, u"p"_s, u"t"_s, u"b"_s}, 3},
        {"the table row and its parent", 5, 17, {u"Giriş"_s, u"Bölüm"_s, u"Tablo"_s, u"Son"_s},
         {u"a"_s, u"p"_s, u"t"_s, u"b"_s}, 2},
        {"every row after the first", 5, 21, {u"Giriş"_s, u"Bölüm"_s, u"Tablo"_s}, {u"a"_s, u"p"_s, u"t"_s}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, since a deletion would otherwise carry over and shift the
        // offsets of the next one.
        RecoveryColumn fixture;
        // With an empty range, deleteBackward() would act as a backspace at a caret, so the case
        // without a deletion skips it.
        if (c.removeTo > c.removeFrom)
            fixture.removeText(c.removeFrom, c.removeTo);
        const TextDocumentColumn column = fixture.editor.exportRecoveryColumn(
            {fixture.draftOf(*fixture.tableRow, fixture.snapshot, u"yeni"_s)}, 1.0);
        EXPECT_EQ(textsOf(column), c.texts);
        EXPECT_EQ(idsOf(column), c.ids);
        // The assertion below guards the indexing that follows, because indexOf() gives -1 when
        // the row did not come back.
        const qsizetype at = idsOf(column).indexOf(u"t"_s);
        ASSERT_GE(at, 0);
        EXPECT_EQ(column.blocks()[at].depth(), 1);
        EXPECT_EQ(column.blocks()[at].tableData()->rows()[0].cells()[0].text(), u"yeni"_s);
        // The live document keeps its rows: the recovery copy changes nothing in the editor.
        EXPECT_EQ(fixture.editor.exportColumn(1.0).blocks().size(), c.liveRows);
    }
}

TEST_F(NoteRecoveryColumnTest, WithoutDraftsTheRecoveryCopyIsTheSavedColumn)
{
    // Deletes "Bölüm" and the table row. With no draft to ask for them, both stay out of the
    // recovery copy, and the encoded forms must match exactly.
    removeText(5, 17);
    EXPECT_EQ(TextDocumentContent({editor.exportRecoveryColumn({}, 1.0)}).encode(),
              TextDocumentContent({editor.exportColumn(1.0)}).encode());
}

TEST_F(NoteRecoveryColumnTest, ARowThatLostItsTableIsRecoveredAsTheSourceRow)
{
    // The live row no longer has a table to take the edit, so the copy has to use the draft's
    // source row, which still carries it.
    ASSERT_TRUE(editor.controller().removeTableBlock(tableRow->key()));
    const TextDocumentColumn column = editor.exportRecoveryColumn({draftOf(*tableRow, snapshot, u"yeni"_s)}, 1.0);
    EXPECT_EQ(idsOf(column), (QStringList{u"a"_s, u"p"_s, u"t"_s, u"b"_s}));
    ASSERT_TRUE(column.blocks()[2].tableData());
    EXPECT_EQ(column.blocks()[2].tableData()->rows()[0].cells()[0].text(), u"yeni"_s);
}

TEST_F(NoteRecoveryColumnTest, TwoDraftsOfOneDeletedRowFailTheRecoveryCopy)
{
    removeText(5, 17);
    // Both drafts start from the same row but hold different cell texts. Keeping either one would
    // silently lose the other, so the export throws.
    const auto first = draftOf(*tableRow, snapshot, u"yeni"_s);
    const auto second = draftOf(*tableRow, snapshot, u"başka"_s);
    EXPECT_EQ(errorMessageOf<FormatError>([&] { editor.exportRecoveryColumn({first, second}, 1.0); }),
              u"A column contains conflicting pending table candidates."_s);
}

// An export builds blocks only for the rows that changed since the last one: after every kind
// of edit, at either end and across the row chunks, each export still gives every row as it is
// now, and an untouched row keeps the id it was stored with.
TEST(NoteColumnEditorTest, EveryExportGivesTheRowsAsTheyAreAfterEachEdit)
{
    constexpr int kStored = 120;
    QList<TextDocumentBlock> stored;
    for (int i = 0; i < kStored; ++i)
        stored.push_back(block(u"s%1"_s.arg(i), u"Satır %1"_s.arg(i)));
    NoteColumnEditor editor(TextDocumentColumn(u"col"_s, 1.0, stored), systemClock, countingIds());
    EditorDocumentController &controller = editor.controller();
    // Line starts are read at each call, because the earlier edits have moved them.
    const auto caretAtEndOf = [&](int line) {
        controller.setSelection(EditorTextSelection::collapsed(controller.lineStarts()[line]
                                                               + int(controller.rows()[line].title().size())));
    };
    // Maps each row's key to its stored id before any edit. The key stays with a row when it
    // moves, where its index would not.
    const QHash<int, QString> storedIds = [&] {
        QHash<int, QString> ids;
        for (int i = 0; i < kStored; ++i)
            ids.insert(controller.rows()[i].key(), u"s%1"_s.arg(i));
        return ids;
    }();
    // The edits build on one another in this order: each one works on the rows that the previous
    // one left.
    const struct {
        const char *edit;
        std::function<void()> apply;
    } edits[] = {
        {"typing in the middle", [&] { caretAtEndOf(60); controller.replaceSelection(u"x"_s); }},
        {"typing in the first row", [&] { caretAtEndOf(0); controller.replaceSelection(u"y"_s); }},
        {"typing in the last row", [&] { caretAtEndOf(kStored - 1); controller.replaceSelection(u"z"_s); }},
        {"a new row", [&] { caretAtEndOf(30); controller.insertNewline(); controller.replaceSelection(u"Yeni"_s); }},
        {"rows deleted across chunks", [&] {
             // Joins row 20 and row 90 into one. The row added before makes 121, so 70 fewer leave
             // 51.
             controller.setSelection(
                 EditorTextSelection::range(controller.lineStarts()[20] + 2, controller.lineStarts()[90] + 3));
             controller.deleteBackward();
         }},
        {"an indent", [&] { caretAtEndOf(10); controller.indentSelection(); }},
        {"an undo", [&] { controller.undo(); }},
        {"a row moved down", [&] { caretAtEndOf(5); controller.moveSelectedBlocks(true); }},
        {"nothing", [] {}},
    };
    // Gives the first edit an earlier export to follow; without it, that edit would be checked
    // only against a first, full build.
    editor.exportColumn(1.0);
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.edit);
        edit.apply();
        for (const TextDocumentColumn &column : {editor.exportColumn(1.0), editor.exportRecoveryColumn({}, 1.0)}) {
            const EditorRowList &rows = controller.rows();
            ASSERT_EQ(column.blocks().size(), rows.size());
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const TextDocumentBlock &exported = column.blocks()[i];
                EXPECT_EQ(exported.text(), rows[i].title()) << i;
                EXPECT_EQ(exported.depth(), rows[i].depth()) << i;
                // A key that is not in the map belongs to a row made by an edit, which has no
                // stored id to compare.
                if (storedIds.contains(rows[i].key())) {
                    EXPECT_EQ(exported.id(), storedIds.value(rows[i].key())) << i;
                }
            }
        }
    }
}

TEST(NoteColumnEditorTest, CreatorOnlyMetadataCannotBeExported)
{
    NoteColumnEditor editor(TextDocumentColumn(u"col"_s, 1.0, {block(u"a"_s, u"Bir"_s)}));
    // A creator task list pasted as rows brings their task ids along.
    editor.controller().loadTasks({CreatorIdeaTask(CreatorIdeaTaskFields{.id = 7, .title = u"Görev"_s})});
    // Notes blocks have no place for the task id, so both exports throw instead of dropping it.
    EXPECT_EQ(errorMessageOf<FormatError>([&] { editor.exportColumn(1.0); }),
              u"Creator-only row metadata cannot be represented in a Notes recovery copy."_s);
    EXPECT_EQ(errorMessageOf<FormatError>([&] { editor.exportRecoveryColumn({}, 1.0); }),
              u"Creator-only row metadata cannot be represented in a Notes recovery copy."_s);
}

} // namespace
} // namespace orvel
