/*
 * Runs scripted edits on a long note and, after each one, compares the draft read back from the
 * database with one rebuilt from the editor's rows. An edit is applied, writtenDraft() flushes the
 * journal and decodes the row, and draftFromScratch() turns the current rows into blocks. The map
 * from row keys to block ids and the set of ids already given carry over from edit to edit, so
 * reopen() has to reset them before each sequence.
 */
#include "features/notes/note_session_fixture.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A note long enough that its rows span several of the editor's chunks, with a second
// column that stays closed.
class NoteSessionDraftTest : public testing::NoteSessionTest {
public:
    // The sequences address rows up to 100 and treat row 63 as the last before a chunk's edge, so
    // the count has to stay above 100.
    static constexpr int kRows = 150;

    TextDocumentContent longNote()
    {
        QList<TextDocumentBlock> blocks;
        for (int i = 0; i < kRows; ++i)
            blocks.push_back(paragraph(u"s%1"_s.arg(i), u"Satır %1 metni"_s.arg(i)));
        return columns({blocks, {paragraph(u"other"_s, u"Öbür sütun"_s)}});
    }

    // A session of its own over the stored note, with no draft left from another.
    void reopen()
    {
        // Disposing can still write a draft, so the old session is closed before the table is
        // emptied; writtenDraft() expects a single row.
        if (session)
            session->dispose();
        db.execute(u"DELETE FROM local_note_drafts"_s);
        // The edits reach only drafts, since nothing here advances the save delay, so every
        // sequence starts from the same stored note.
        session = openSession(note);
        _ids.clear();
        _given.clear();
        for (int i = 0; i < kRows; ++i) {
            // Pairing by position works only here, before any edit, while row i is still block s
            // followed by i.
            _ids.insert(controller().rows()[i].key(), u"s%1"_s.arg(i));
            _given.insert(u"s%1"_s.arg(i));
        }
    }

    EditorDocumentController &controller() { return session->columnAt(0).controller(); }
    void typeText(const QString &text) { type(controller(), text); }
    void caretAtEndOf(int line)
    {
        // A line start plus the title's length is the offset just after the row's last character:
        // untouched row 0, "Satır 0 metni", starts at 0 and has 13 characters, so the caret goes
        // to 13.
        controller().setSelection(EditorTextSelection::collapsed(
            controller().lineStarts()[line] + int(controller().rows()[line].title().size())));
    }
    void caretAtStartOf(int line)
    {
        controller().setSelection(EditorTextSelection::collapsed(controller().lineStarts()[line]));
    }

    // The draft the journal wrote last, read back from the file.
    TextDocumentContent writtenDraft()
    {
        // The flush writes what is staged without advancing the delay. Repeated flushes in one
        // session must keep to one row.
        EXPECT_TRUE(session->draftJournal().flush());
        const std::vector<SqlRow> rows = draftRows();
        EXPECT_EQ(rows.size(), 1u);
        return TextDocumentContent::decode(rows.at(0).text(u"content_json"_s));
    }

    // The draft built anew from the rows as they stand: every stored row under its stored
    // id, every new row under the id the draft gave it the first time it appeared.
    TextDocumentContent draftFromScratch(const TextDocumentContent &written)
    {
        const EditorRowList &rows = controller().rows();
        const QList<TextDocumentBlock> &writtenBlocks = written.columns()[0].blocks();
        EXPECT_EQ(writtenBlocks.size(), rows.size());
        QList<TextDocumentBlock> blocks;
        // Both sizes bound the loop, so a length mismatch is reported by the check above instead
        // of reading past the shorter list.
        for (qsizetype i = 0; i < rows.size() && i < writtenBlocks.size(); ++i) {
            const EditorRow &row = rows[i];
            // The id of a new row can't be predicted, so it is taken from the written draft at the
            // same position, after checking that no earlier block had it, not even one since
            // deleted.
            if (!_ids.contains(row.key())) {
                EXPECT_FALSE(_given.contains(writtenBlocks[i].id())) << "a new row took an id given before";
                _ids.insert(row.key(), writtenBlocks[i].id());
            }
            _given.insert(_ids.value(row.key()));
            blocks.push_back(TextDocumentBlock(
                _ids.value(row.key()), row.depth(), row.title(),
                row.isTodo() ? TextDocumentBlockType::todo : TextDocumentBlockType::paragraph, row.isCompleted(),
                row.createdAt(), row.textFormat(), row.table()));
        }
        // The second column comes from the stored note, so the comparison also proves that a
        // column never opened passes into the draft unchanged.
        const TextDocumentColumn &closed = note.content.columns()[1];
        return TextDocumentContent({TextDocumentColumn(note.content.columns()[0].id(), 1.0, blocks), closed});
    }

    NoteDocument note = createNote(longNote());
    std::unique_ptr<NoteDocumentSession> session;

private:
    // Maps a row's key to the block id expected for it. Entries of deleted rows stay, so a row
    // that returns under its old key must also return under its old id.
    QHash<int, QString> _ids;
    // Every id a block has had, so a new row's id is seen to be new.
    QSet<QString> _given;
};

// The functions act on the fixture from outside the class, which is why its helpers are public.
struct DraftEdit {
    const char *what;
    std::function<void(NoteSessionDraftTest &)> apply;
};

// The edits run in order on one session, so the row numbers in each one refer to what the edits
// before it left.
struct DraftEditSequence {
    const char *name;
    std::vector<DraftEdit> edits;
};

// In the first sequence the split of row 70 makes row 71, and deleting backward at the start of 71
// joins them again. The split at 63 then leaves 151 rows, so the last row has index 150.
const DraftEditSequence kDraftSequences[] = {
    {"typing, splitting and merging in the middle",
     {
         {"typing", [](auto &t) { t.caretAtEndOf(70); t.typeText(u"abc"_s); }},
         {"a split", [](auto &t) { t.controller().insertNewline(); t.typeText(u"yeni"_s); }},
         {"a merge", [](auto &t) { t.caretAtStartOf(71); t.controller().deleteBackward(); }},
         {"a split at a chunk's edge", [](auto &t) { t.caretAtEndOf(63); t.controller().insertNewline(); }},
         {"typing in the new row", [](auto &t) { t.typeText(u"sınırda"_s); }},
         {"typing in the first and last rows",
          [](auto &t) {
              t.caretAtStartOf(0);
              t.typeText(u"baş "_s);
              t.caretAtEndOf(int(t.controller().rows().size()) - 1);
              t.typeText(u" son"_s);
          }},
     }},
    {"deleting across chunks, undo and redo",
     {
         {"rows 20 to 100 deleted",
          [](auto &t) {
              // The selection runs from 3 characters into row 20 to 2 characters into row 100.
              // What is left of both becomes one row, so 80 of the 150 rows go and 70 remain.
              t.controller().setSelection(EditorTextSelection::range(t.controller().lineStarts()[20] + 3,
                                                                     t.controller().lineStarts()[100] + 2));
              t.controller().deleteBackward();
          }},
         {"typing where they were", [](auto &t) { t.typeText(u"kaldı"_s); }},
         {"an undo", [](auto &t) { t.controller().undo(); }},
         {"another undo", [](auto &t) { t.controller().undo(); }},
         {"a redo", [](auto &t) { t.controller().redo(); }},
         {"typing after the redo", [](auto &t) { t.caretAtEndOf(10); t.typeText(u"!"_s); }},
     }},
    {"moving and indenting blocks",
     {
         {"a block moved down over a chunk's edge",
          [](auto &t) {
              // Two moves take row 63 over the edge to row 65, which is where the last step of
              // this sequence adds its new row.
              t.caretAtEndOf(63);
              t.controller().moveSelectedBlocks(true);
              t.controller().moveSelectedBlocks(true);
          }},
         {"an indent", [](auto &t) { t.caretAtEndOf(90); t.controller().indentSelection(); }},
         {"the indented block moved up", [](auto &t) { t.controller().moveSelectedBlocks(false); }},
         {"an outdent", [](auto &t) { t.controller().indentSelection(true); }},
         {"three undos", [](auto &t) {
              t.controller().undo();
              t.controller().undo();
              t.controller().undo();
          }},
         {"a new row under the moved one",
          [](auto &t) { t.caretAtEndOf(65); t.controller().insertNewline(); t.typeText(u"alt"_s); }},
     }},
};

// Comparing after every edit, not just at the end of a sequence, keeps a later edit from hiding a
// wrong block by rewriting it.
TEST_F(NoteSessionDraftTest, StagedDraftEqualsTheDraftBuiltFromScratchAfterEveryEdit)
{
    for (const DraftEditSequence &sequence : kDraftSequences) {
        SCOPED_TRACE(sequence.name);
        reopen();
        for (const DraftEdit &edit : sequence.edits) {
            SCOPED_TRACE(edit.what);
            edit.apply(*this);
            ASSERT_FALSE(session->errorMessage().has_value()) << session->errorMessage()->toStdString();
            const TextDocumentContent written = writtenDraft();
            // The written draft lends the rebuilt one nothing but the ids of new rows, so text,
            // depth, type, completion and format are still compared independently.
            EXPECT_EQ(written, draftFromScratch(written));
        }
    }
}

} // namespace
} // namespace orvel
