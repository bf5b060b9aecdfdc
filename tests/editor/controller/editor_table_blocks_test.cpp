/*
 * Checks how tables enter, change and leave a document as rows of their own. A table is inserted
 * at the caret, but updated or removed through the local key of its row, which stays the same when
 * rows shift. The tests compare titles, depths, table flags and the caret after each command, and
 * undo to see that the former rows return. The commands tell their refusals apart: an unknown key
 * or a blocked controller changes nothing, while a table too large to store throws a FormatError.
 */
#include "editor/controller/editor_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

// Gives one flag per row, in row order, so a single comparison shows both where the tables are and
// how many rows there are.
QList<bool> tableFlags(const EditorDocumentController &controller)
{
    QList<bool> result;
    for (const EditorRow &row : controller.rows())
        result.push_back(row.table().has_value());
    return result;
}

// A table whose encoded form is past the storage budget.
DocumentTable oversizedTable()
{
    return DocumentTable(u"big"_s, {u"big-c"_s},
                         {DocumentTableRow(u"big-r"_s, {DocumentTableCell(u"big-x"_s, QString(1100000, u'a'))})});
}

} // namespace

TEST(EditorTableBlocks, InsertTakesThePristineRowOrGoesBeforeTheCaretRow)
{
    struct Case {
        const char *name;
        QList<CreatorIdeaDocumentBlock> blocks;
        int caret;
        QStringList titles;
        QList<bool> tables;
        QList<int> depths;
        int tableCaret;
    };
    // An empty row with a heading level is not pristine: its format would be lost if the table
    // took the row, so the table goes in front of it.
    CreatorIdeaDocumentBlock heading = paragraph(QString());
    heading.textFormat = DocumentTextFormat(1);
    // In the second case the text is "a\nb\nc\nd", so caret 5 is at the end of "c". The table
    // takes the place and the depth 1 of "c", which moves down, and the caret goes to 4, the start
    // of the empty caption. An empty block list still gives a controller with one row, and the
    // table fills that one.
    const Case cases[] = {
        {"an empty new document fills its row", {}, 0, {u""_s}, {true}, {0}, 0},
        {"the caret row moves down",
         {paragraph(u"a"_s), paragraph(u"b"_s), paragraph(u"c"_s, 1), paragraph(u"d"_s)},
         5,
         {u"a"_s, u"b"_s, u""_s, u"c"_s, u"d"_s},
         {false, false, true, false, false},
         {0, 0, 1, 1, 0},
         4},
        {"a single row with text is kept", {paragraph(u"metin"_s)}, 2, {u""_s, u"metin"_s}, {true, false}, {0, 0}, 0},
        {"a single heading row is kept", {heading}, 0, {u""_s, u""_s}, {true, false}, {0, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = controllerOf(c.blocks);
        const QList<int> before = keys(*controller);
        controller->setSelection(EditorTextSelection::collapsed(c.caret));
        controller->insertTable(table(u"t"_s));
        EXPECT_EQ(titles(*controller), c.titles);
        EXPECT_EQ(tableFlags(*controller), c.tables);
        EXPECT_EQ(depths(*controller), c.depths);
        EXPECT_EQ(controller->value().selection, EditorTextSelection::collapsed(c.tableCaret));
        if (c.blocks.isEmpty()) {
            EXPECT_EQ(keys(*controller), before); // the row itself became the table
        }
        controller->undo();
        // Comparing keys rather than titles shows that undo restores the same rows, not new ones
        // with equal text.
        EXPECT_EQ(keys(*controller), before);
        EXPECT_FALSE(tableFlags(*controller).contains(true));
    }
}

TEST(EditorTableBlocks, RemovePromotesTheChildrenAndPlacesTheCaret)
{
    struct Case {
        const char *name;
        QList<CreatorIdeaDocumentBlock> blocks;
        int removedRow;
        QStringList titles;
        QList<int> depths;
        int caret;
    };
    // The children of a removed table move up one level and keep their relative depth: "b" goes
    // from 1 to 0 and "c" from 2 to 1. The caret lands at the start of the row that follows,
    // offset 2 in "a\nb\nc\nd". Without such a row it goes to the end of the text, and a document
    // that would become empty keeps one blank paragraph.
    const Case cases[] = {
        {"children take the table's place",
         {paragraph(u"a"_s), tableBlock(u"T"_s, u"t"_s), paragraph(u"b"_s, 1), paragraph(u"c"_s, 2), paragraph(u"d"_s)},
         1,
         {u"a"_s, u"b"_s, u"c"_s, u"d"_s},
         {0, 0, 1, 0},
         2},
        {"the last row leaves the caret at the end", {paragraph(u"ab"_s), tableBlock(u"T"_s, u"t"_s)}, 1, {u"ab"_s}, {0}, 2},
        {"the only row leaves one empty paragraph", {tableBlock(u"T"_s, u"t"_s)}, 0, {u""_s}, {0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = controllerOf(c.blocks);
        const QStringList before = titles(*controller);
        // Keys are assigned by the controller, so the key has to be read from the row and cannot
        // be written into the case.
        EXPECT_TRUE(controller->removeTableBlock(controller->rows()[c.removedRow].localKey()));
        EXPECT_EQ(titles(*controller), c.titles);
        EXPECT_EQ(depths(*controller), c.depths);
        EXPECT_FALSE(tableFlags(*controller).contains(true));
        EXPECT_EQ(controller->value().selection, EditorTextSelection::collapsed(c.caret));
        controller->undo();
        EXPECT_EQ(titles(*controller), before);
        EXPECT_TRUE(controller->rows()[c.removedRow].table().has_value());
    }
}

TEST(EditorTableBlocks, UpdateReplacesOnlyAnExistingTable)
{
    auto controller = controllerOf({paragraph(u"a"_s), tableBlock(u"T"_s, u"t"_s)});
    const int plainKey = controller->rows()[0].localKey();
    const int tableKey = controller->rows()[1].localKey();
    const int revision = controller->revision();

    // The key of a plain row and a key that belongs to no row are answered with false, not with an
    // error.
    EXPECT_FALSE(controller->updateTable(plainKey, table(u"u"_s)));
    EXPECT_FALSE(controller->updateTable(999, table(u"u"_s)));
    EXPECT_EQ(formatErrorOf([&] { controller->updateTable(tableKey, oversizedTable()); }),
              u"Tablo verisi saklama boyutu sınırını aşıyor."_s);
    EXPECT_EQ(formatErrorOf([&] { controller->insertTable(oversizedTable()); }),
              u"Tablo verisi saklama boyutu sınırını aşıyor."_s);
    // The table is equal to the stored one because both come from table() with the same id. The
    // call succeeds, but a change of revision here would make prepared work stale for nothing.
    EXPECT_TRUE(controller->updateTable(tableKey, table(u"t"_s))); // the same table records nothing
    // Covers the refused calls above as well: neither the false results nor the thrown errors may
    // have moved the revision.
    EXPECT_EQ(controller->revision(), revision);
    EXPECT_FALSE(controller->canUndo());

    EXPECT_TRUE(controller->updateTable(tableKey, table(u"u"_s)));
    EXPECT_EQ(controller->rows()[1].table()->id(), u"u"_s);
    // The caption is the row's title and not part of the table, so it survives the exchange.
    EXPECT_EQ(titles(*controller), (QStringList{u"a"_s, u"T"_s}));
    controller->undo();
    EXPECT_EQ(controller->rows()[1].table()->id(), u"t"_s);
}

TEST(EditorTableBlocks, UpdateFindsATableThatMovedSinceTheLastUpdate)
{
    auto controller = controllerOf({paragraph(u"a"_s), tableBlock(u"T"_s, u"t"_s), tableBlock(u"V"_s, u"v"_s)});
    const int firstKey = controller->rows()[1].localKey();
    const int secondKey = controller->rows()[2].localKey();
    // This update finds the table at row 1. The later ones must go by key, since a remembered
    // position would be wrong once rows are added.
    ASSERT_TRUE(controller->updateTable(firstKey, table(u"t2"_s)));

    // A new row before the tables moves both down one place.
    controller->setSelection(EditorTextSelection::collapsed(1));
    controller->insertNewline();
    ASSERT_EQ(tableFlags(*controller), (QList<bool>{false, false, true, true}));
    // The tables are now at rows 2 and 3. Updating the second before the first checks that neither
    // lookup depends on the order of the last ones.
    ASSERT_TRUE(controller->updateTable(secondKey, table(u"v2"_s)));
    ASSERT_TRUE(controller->updateTable(firstKey, table(u"t3"_s)));
    EXPECT_EQ(controller->rows()[2].table()->id(), u"t3"_s);
    EXPECT_EQ(controller->rows()[3].table()->id(), u"v2"_s);

    // Once its row is gone, the table is not found where it was.
    ASSERT_TRUE(controller->removeTableBlock(firstKey));
    // With the first table gone, "v2" has moved up to row 2, exactly where "t3" was. The old key
    // must fail there and not overwrite the neighbour.
    EXPECT_FALSE(controller->updateTable(firstKey, table(u"t4"_s)));
    EXPECT_EQ(controller->rows()[2].table()->id(), u"v2"_s);
}

TEST(EditorTableBlocks, RefusedWhileComposingSuspendedOrDisposed)
{
    const auto composing = [](EditorDocumentController &controller) { openComposition(controller); };
    const auto suspended = [](EditorDocumentController &controller) { controller.suspendInput(); };
    const auto disposed = [](EditorDocumentController &controller) { controller.dispose(); };
    const std::pair<const char *, std::function<void(EditorDocumentController &)>> states[] = {
        {"composing", composing}, {"suspended", suspended}, {"disposed", disposed}};
    for (const auto &[name, enter] : states) {
        SCOPED_TRACE(name);
        auto controller = controllerOf({paragraph(u"a"_s), tableBlock(u"T"_s, u"t"_s)});
        // Puts the caret behind "a", so that the composition opens in the paragraph and not in the
        // table's row.
        controller->setSelection(EditorTextSelection::collapsed(1));
        const int tableKey = controller->rows()[1].localKey();
        enter(*controller);
        // Taken after entering the state, because the open composition has already turned "a" into
        // "ak".
        const QStringList before = titles(*controller);
        // No result is checked for this call, so its refusal shows only in the unchanged titles
        // below.
        controller->insertTable(table(u"u"_s));
        EXPECT_FALSE(controller->updateTable(tableKey, table(u"u"_s)));
        EXPECT_FALSE(controller->removeTableBlock(tableKey));
        EXPECT_EQ(titles(*controller), before);
        EXPECT_EQ(controller->rows()[1].table()->id(), u"t"_s);
    }
}
