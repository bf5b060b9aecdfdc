/*
 * Checks a content builder that keeps state between calls against the plain constructor, which
 * serves as the reference. Each sequence starts from a fresh note and a fresh builder, then
 * applies its edits one after another to the same note, so a result depends on the edits before
 * it, refused ones included. After an edit both sides get the same columns and must give equal
 * contents or both refuse. A separate test pins how copied and rebuilt blocks differ in sharing
 * but not in value.
 */
#include "domain/document/incremental_text_document_content.h"

#include "document_test_support.h"

#include <functional>

using namespace orvel;
using namespace orvel::document_test;

namespace {

// The fixed creation instant makes two blocks built from the same arguments equal in value,
// although each call builds a separate one.
TextDocumentBlock tallyBlock(const QString &id, int depth = 0, const QString &text = QString(),
                             std::optional<DocumentTable> table = std::nullopt)
{
    return TextDocumentBlock(id, depth, text, TextDocumentBlockType::paragraph, false, Instant::utc(2025, 3, 5), {},
                             std::move(table));
}

// The ids derive from the prefix, so two tables with the same prefix clash: "x" gives xt, xc, xr
// and xa.
DocumentTable tallyTable(const QString &prefix)
{
    return DocumentTable(prefix + q("t"), {prefix + q("c")},
                         {DocumentTableRow(prefix + q("r"), {DocumentTableCell(prefix + q("a"), q("hücre"))})});
}

// The note as an editor holds it between two exports: the blocks an edit leaves alone stay
// copies of the ones exported before, as the column editor keeps them.
struct EditedNote {
    QStringList columnIds{q("col1"), q("col2")};
    QList<double> weights{1.0, 1.0};
    QList<QList<TextDocumentBlock>> blocks;

    // Needs columnIds, weights and blocks to have the same length, since one index reads all
    // three; an edit that adds or drops a column must change each list.
    QList<TextDocumentColumn> columns() const
    {
        QList<TextDocumentColumn> result;
        for (qsizetype i = 0; i < columnIds.size(); ++i)
            result.push_back(TextDocumentColumn(columnIds[i], weights[i], blocks[i]));
        return result;
    }
};

EditedNote startingEditedNote()
{
    EditedNote note;
    QList<TextDocumentBlock> first;
    // Depths run 0, 1, 1, 0, 1, 1 and so on, so no block lies more than one level below its
    // predecessor and the note starts out valid.
    for (int i = 0; i < 40; ++i)
        first.push_back(tallyBlock(q("a%1").arg(i), i % 3 == 0 ? 0 : 1, q("satır %1").arg(i)));
    note.blocks = {first, {tallyBlock(q("b0")), tallyBlock(q("b1"), 1), tallyBlock(q("b2"), 2), tallyBlock(q("b3"))}};
    return note;
}

// The flag valid speaks of the whole note after this edit, not of the edit alone: a harmless
// keystroke is still refused while a repeated id remains elsewhere.
struct ContentEdit {
    const char *what;
    std::function<void(EditedNote &)> apply;
    bool valid;
};

struct ContentEditSequence {
    const char *name;
    std::vector<ContentEdit> edits;
};

// Puts a newly built block with the same id, depth and table in place of the old one, so the
// position no longer holds a copy of the block exported before.
void typeIntoBlock(EditedNote &note, int column, int index, const QString &text)
{
    const TextDocumentBlock &old = note.blocks[column][index];
    note.blocks[column][index] = tallyBlock(old.id(), old.depth(), old.text() + text, old.tableData());
}

// Indexes count on the shifts made by earlier edits of the same sequence, so edits cannot be
// reordered freely. Inserting a33 at index 10, for example, pushes the kept a33 from 33 to 34,
// which is where a later edit removes it.
const ContentEditSequence kContentEditSequences[] = {
    {"typing, splitting, merging and moving",
     {
         {"typing in the middle", [](EditedNote &n) { typeIntoBlock(n, 0, 20, q("x")); }, true},
         {"typing at both ends", [](EditedNote &n) { typeIntoBlock(n, 0, 0, q("y")); typeIntoBlock(n, 0, 39, q("z")); }, true},
         {"a split", [](EditedNote &n) { n.blocks[0].insert(21, tallyBlock(q("new1"), 1)); }, true},
         {"a merge", [](EditedNote &n) { n.blocks[0].removeAt(21); typeIntoBlock(n, 0, 20, q("birleşik")); }, true},
         {"a block moved to the other column",
          [](EditedNote &n) { n.blocks[1].insert(1, n.blocks[0].takeAt(30)); }, true},
         {"a block rewritten under its own id", [](EditedNote &n) { n.blocks[0][5] = tallyBlock(q("a5"), 1); }, true},
         {"two new blocks swapping ids",
          [](EditedNote &n) {
              // Position 7 takes a8 while the old a8 still sits at 8. Counting new ids before
              // dropping the replaced ones would see a repeat that the finished note does not
              // have.
              n.blocks[0][7] = tallyBlock(q("a8"), 1);
              n.blocks[0][8] = tallyBlock(q("a7"), 1);
          },
          true},
         {"only a weight", [](EditedNote &n) { n.weights[1] = 2.5; }, true},
         {"nothing", [](EditedNote &) {}, true},
     }},
    {"a repeated id refused until the block it repeats is gone",
     {
         {"a new block repeating a kept one", [](EditedNote &n) { n.blocks[0].insert(10, tallyBlock(q("a33"))); }, false},
         {"one more keystroke elsewhere", [](EditedNote &n) { typeIntoBlock(n, 0, 2, q("k")); }, false},
         {"the kept one deleted", [](EditedNote &n) { n.blocks[0].removeAt(34); }, true},
         {"the id repeated in the other column", [](EditedNote &n) { n.blocks[1].append(tallyBlock(q("a0"))); }, false},
         {"the repeat renamed", [](EditedNote &n) { n.blocks[1].last() = tallyBlock(q("fresh")); }, true},
         {"a block taking a column's id", [](EditedNote &n) { n.blocks[0][3] = tallyBlock(q("col2")); }, false},
         {"the column renamed", [](EditedNote &n) { n.columnIds[1] = q("col3"); }, true},
     }},
    {"depths checked beside the changed blocks",
     {
         {"a parent deleted under its child's feet", [](EditedNote &n) { n.blocks[1].removeAt(1); }, false},
         {"the child outdented", [](EditedNote &n) { n.blocks[1][1] = tallyBlock(q("b2"), 1); }, true},
         {"a new block two levels deeper", [](EditedNote &n) { n.blocks[0].insert(4, tallyBlock(q("deep"), 3)); }, false},
         {"the deep block at a level it may take", [](EditedNote &n) { n.blocks[0][4] = tallyBlock(q("deep"), 1); }, true},
         {"a column that starts indented", [](EditedNote &n) { n.blocks[1].removeFirst(); }, false},
         {"its first block outdented", [](EditedNote &n) { n.blocks[1][0] = tallyBlock(q("b2")); }, true},
     }},
    {"table identities counted with the blocks",
     {
         {"a table", [](EditedNote &n) { n.blocks[0][6] = tallyBlock(q("a6"), 0, {}, tallyTable(q("x"))); }, true},
         {"a second table under the same identities",
          [](EditedNote &n) { n.blocks[1].append(tallyBlock(q("tb"), 0, {}, tallyTable(q("x")))); }, false},
         {"the first table removed", [](EditedNote &n) { n.blocks[0][6] = tallyBlock(q("a6")); }, true},
         {"a table cell named like a block",
          [](EditedNote &n) {
              // The cell borrows a12, the id of a block still present in this column, so the clash
              // is between a table identity and a block identity.
              n.blocks[0][9] = tallyBlock(q("a9"), 0, {},
                                          DocumentTable(q("t9"), {q("c9")},
                                                        {DocumentTableRow(q("r9"), {DocumentTableCell(q("a12"), QString())})}));
          },
          false},
     }},
    {"a change of columns counted afresh",
     {
         {"a third column", [](EditedNote &n) {
              n.columnIds.push_back(q("col9"));
              n.weights.push_back(1.0);
              n.blocks.push_back({tallyBlock(q("c0"))});
          }, true},
         {"a column dropped", [](EditedNote &n) {
              // From here on column 0 is the former second column, so the next edit types into b0.
              n.columnIds.removeFirst();
              n.weights.removeFirst();
              n.blocks.removeFirst();
          }, true},
         {"a typed block", [](EditedNote &n) { typeIntoBlock(n, 0, 0, q("t")); }, true},
     }},
};

} // namespace

TEST(IncrementalTextDocumentContent, AcceptsAndRefusesAsTheConstructorAfterEveryEdit)
{
    for (const ContentEditSequence &sequence : kContentEditSequences) {
        SCOPED_TRACE(sequence.name);
        // One builder lives through the whole sequence, so a valid edit after a refused one also
        // shows that the refusal did not spoil its state.
        IncrementalTextDocumentContent contents;
        EditedNote note = startingEditedNote();
        ASSERT_EQ(contents.next(note.columns()), TextDocumentContent(note.columns()));
        for (const ContentEdit &edit : sequence.edits) {
            SCOPED_TRACE(edit.what);
            edit.apply(note);
            const QList<TextDocumentColumn> columns = note.columns();
            std::optional<TextDocumentContent> whole;
            try {
                whole = TextDocumentContent(columns);
            } catch (const FormatError &) {
            }
            // Checks the expectation in the table first; without it, a case whose indexes had
            // drifted would still pass as long as both sides agreed.
            ASSERT_EQ(whole.has_value(), edit.valid) << "the case no longer shows what it names";
            if (whole)
                EXPECT_EQ(contents.next(columns), *whole);
            else
                EXPECT_EQ(thrownMessage<FormatError>([&] { contents.next(columns); }),
                          q("Document content is invalid or unsupported."));
        }
    }
}

TEST(TextDocumentBlock, CopiesShareTheBlockAndEqualBlocksCompareEqualApart)
{
    // Sharing is about identity and equality about value: a copy shares its source's data, while a
    // block rebuilt from the same arguments is equal without sharing.
    const TextDocumentBlock block = tallyBlock(q("a"), 0, q("metin"));
    const TextDocumentBlock copy = block;
    const TextDocumentBlock rebuilt = tallyBlock(q("a"), 0, q("metin"));
    EXPECT_TRUE(copy.isSharedWith(block));
    EXPECT_FALSE(rebuilt.isSharedWith(block));
    EXPECT_EQ(rebuilt, block);
    EXPECT_NE(tallyBlock(q("a"), 0, q("metin!")), block);
    EXPECT_NE(tallyBlock(q("a"), 1, q("metin")), block);
}
