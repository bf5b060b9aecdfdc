/*
 * Checks copying and cutting a selection that may cross table blocks. Copies are read through
 * selectedClipboardFragment or tableClipboardFragment and reduced to title, depth and table
 * presence for comparison. A cut has two steps: a prepare call returns the fragment together with
 * a ticket for the current state, and applyPreparedClipboardCut removes the content only while
 * that ticket is current. The last test changes the controller between the two steps and expects
 * the document to stay as it is.
 */
#include "editor/controller/editor_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

// The defaulted comparison lets whole lists of rows be checked with one EXPECT_EQ.
struct CopiedRow {
    QString title;
    int depth;
    bool hasTable;

    bool operator==(const CopiedRow &other) const = default;
};

QList<CopiedRow> copiedRows(const EditorClipboardFragment &fragment)
{
    QList<CopiedRow> result;
    for (const EditorClipboardRow &row : fragment.rows())
        result.push_back({row.title(), row.depth(), row.table().has_value()});
    return result;
}

// "aaXX" / table "T" / its child "YYbb" / that row's child "c".
std::unique_ptr<EditorDocumentController> columnWithTable()
{
    // As text this is "aaXX\nT\nYYbb\nc" with depths 0, 0, 1, 2. The table caption sits at 5,
    // "YYbb" at 7 to 10 and "c" at 12, and the selections below use these offsets.
    return controllerOf({paragraph(u"aaXX"_s), tableBlock(u"T"_s, u"t"_s), paragraph(u"YYbb"_s, 1),
                         paragraph(u"c"_s, 2)});
}

} // namespace

TEST(EditorClipboardCopy, SelectionGivesRowsRelativeToTheShallowest)
{
    struct Case {
        const char *name;
        QList<CreatorIdeaDocumentBlock> blocks;
        int start;
        int end;
        QList<CopiedRow> rows;
        bool startsAtLineStart;
        bool endsAtLineEnd;
    };
    // The text is "a\nbcd\nefg\nhij", so 7 to 11 covers "fg\nh". Those rows have depths 2 and 1,
    // and taking off the shallowest gives 1 and 0.
    const QList<CreatorIdeaDocumentBlock> outline{paragraph(u"a"_s), paragraph(u"bcd"_s, 1), paragraph(u"efg"_s, 2),
                                                  paragraph(u"hij"_s, 1)};
    // The caption "Tablo" covers 2 to 7. Stopping at 5 leaves plain text "Tab", while reaching 7
    // takes the table along.
    const QList<CreatorIdeaDocumentBlock> withTable{paragraph(u"a"_s), tableBlock(u"Tablo"_s, u"t"_s),
                                                    paragraph(u"b"_s)};
    // An empty caption has no characters to select, so the line breaks on its two sides decide. In
    // "a\n\nb" the range 1 to 3 holds both and carries the table; 1 to 2 holds one and gives just
    // two empty rows.
    const QList<CreatorIdeaDocumentBlock> withEmptyCaption{paragraph(u"a"_s), tableBlock(QString(), u"t"_s),
                                                           paragraph(u"b"_s)};
    const Case cases[] = {
        {"middle of depth 2 to middle of depth 1", outline, 7, 11, {{u"fg"_s, 1, false}, {u"h"_s, 0, false}}, false,
         false},
        {"part of a caption carries no table", withTable, 2, 5, {{u"Tab"_s, 0, false}}, true, false},
        {"the whole caption carries the table", withTable, 2, 7, {{u"Tablo"_s, 0, true}}, true, true},
        {"an empty caption with both line breaks", withEmptyCaption, 1, 3,
         {{u""_s, 0, false}, {u""_s, 0, true}, {u""_s, 0, false}}, false, false},
        {"an empty caption with one line break", withEmptyCaption, 1, 2, {{u""_s, 0, false}, {u""_s, 0, false}}, false,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto controller = controllerOf(c.blocks);
        controller->setSelection(EditorTextSelection::range(c.end, c.start)); // backwards: normalised first
        const EditorClipboardFragment fragment = controller->selectedClipboardFragment();
        EXPECT_EQ(copiedRows(fragment), c.rows);
        EXPECT_EQ(fragment.startsAtLineStart(), c.startsAtLineStart);
        EXPECT_EQ(fragment.endsAtLineEnd(), c.endsAtLineEnd);
    }
}

TEST(EditorClipboardCopy, CollapsedSurrogateAndTableBlockCopies)
{
    auto controller = controllerOf({paragraph(u"a😀"_s), tableBlock(u"T"_s, u"t"_s, 1)});
    controller->setSelection(EditorTextSelection::collapsed(1));
    EXPECT_EQ(controller->selectedClipboardFragment(), EditorClipboardFragment::fromPlainText(QString()));
    // The emoji takes two UTF-16 units, 1 and 2, so offset 2 falls inside it and the copy is
    // refused with an error.
    controller->setSelection(EditorTextSelection::range(0, 2)); // ends between the halves of 😀
    EXPECT_EQ(formatErrorOf([&] { controller->selectedClipboardFragment(); }),
              u"Metin seçimi karakter sınırında olmalı."_s);

    // Row 0 is a paragraph, so asking for its table is an error and not an empty fragment.
    EXPECT_EQ(formatErrorOf([&] { controller->tableClipboardFragment(controller->rows()[0].localKey()); }),
              u"Pano tablosu bulunamadı."_s);
    const EditorClipboardFragment block = controller->tableClipboardFragment(controller->rows()[1].localKey());
    // A table copied by its key keeps its own depth of 1, unlike a selection, whose depths are
    // counted from the shallowest row.
    EXPECT_EQ(copiedRows(block), (QList<CopiedRow>{{u"T"_s, 1, true}}));
    EXPECT_TRUE(block.startsAtLineStart() && block.endsAtLineEnd());
    EXPECT_EQ(*block.rows()[0].table(), EditorClipboardTable::fromDocumentTable(table(u"t"_s)));
}

TEST(EditorClipboardCut, AcrossATableIsOneUndoStepAndCopiesTableAndText)
{
    auto controller = columnWithTable();
    const QStringList before = titles(*controller);
    controller->setSelection(EditorTextSelection::range(2, 9)); // "XX\nT\nYY"
    const auto cut = controller->prepareClipboardCut();
    ASSERT_TRUE(cut.has_value());
    // The selection runs through text on both sides, so the cut is a text range and names no
    // single table row.
    EXPECT_FALSE(cut->tableRowKey().has_value());
    EXPECT_EQ(copiedRows(cut->fragment()),
              (QList<CopiedRow>{{u"XX"_s, 0, false}, {u"T"_s, 0, true}, {u"YY"_s, 1, false}}));

    EXPECT_TRUE(controller->applyPreparedClipboardCut(*cut));
    // The remainders stay two rows; the table's descendants move up one level.
    EXPECT_EQ(titles(*controller), (QStringList{u"aa"_s, u"bb"_s, u"c"_s}));
    // With the table gone, "bb" goes from depth 1 to 0 and "c" from 2 to 1, so "c" remains its
    // child.
    EXPECT_EQ(depths(*controller), (QList<int>{0, 0, 1}));
    // The caret lands where the cut began, at the end of "aa".
    EXPECT_EQ(controller->value().selection, EditorTextSelection::collapsed(2));
    EXPECT_FALSE(controller->applyPreparedClipboardCut(*cut)); // no longer current

    // One undo must restore titles, depths and the table. That canUndo is false afterwards proves
    // the cut was recorded as a single step.
    controller->undo();
    EXPECT_EQ(titles(*controller), before);
    EXPECT_EQ(depths(*controller), (QList<int>{0, 0, 1, 2}));
    EXPECT_TRUE(controller->rows()[1].table().has_value());
    EXPECT_FALSE(controller->canUndo());
}

TEST(EditorClipboardCut, WholeTableBlockAndPlainTextCuts)
{
    auto controller = columnWithTable();
    // Selecting just the table row gives a block cut, which carries that row's key and removes the
    // row itself.
    selectRows(*controller, 1, 1);
    const auto blockCut = controller->prepareClipboardCut();
    ASSERT_TRUE(blockCut.has_value());
    EXPECT_EQ(blockCut->tableRowKey(), controller->rows()[1].localKey());
    EXPECT_TRUE(controller->applyPreparedClipboardCut(*blockCut));
    EXPECT_EQ(titles(*controller), (QStringList{u"aaXX"_s, u"YYbb"_s, u"c"_s}));
    EXPECT_EQ(depths(*controller), (QList<int>{0, 0, 1}));

    // Taken before the cut, to show later that the emptied row is the same one and not a
    // replacement.
    const int firstKey = controller->rows()[0].localKey();
    // A selected text row loses its text but not its place: its title becomes empty, whereas the
    // table row above was removed.
    selectRows(*controller, 0, 0);
    const auto textCut = controller->prepareClipboardCut();
    ASSERT_TRUE(textCut.has_value());
    EXPECT_TRUE(controller->applyPreparedClipboardCut(*textCut));
    EXPECT_EQ(titles(*controller), (QStringList{u""_s, u"YYbb"_s, u"c"_s}));
    EXPECT_EQ(controller->rows()[0].localKey(), firstKey); // the row stays

    controller->setSelection(EditorTextSelection::collapsed(0));
    // Nothing is selected, so there is no cut to prepare. The next check gives none either, as
    // firstKey belongs to a text row.
    EXPECT_FALSE(controller->prepareClipboardCut().has_value());
    EXPECT_FALSE(controller->prepareTableClipboardCut(firstKey).has_value());

    auto other = columnWithTable();
    // Prepared by row key without setting a selection first. The result matches cutting the
    // selected block: the table goes and its descendants move up.
    const auto tableCut = other->prepareTableClipboardCut(other->rows()[1].localKey());
    ASSERT_TRUE(tableCut.has_value());
    EXPECT_EQ(copiedRows(tableCut->fragment()), (QList<CopiedRow>{{u"T"_s, 0, true}}));
    EXPECT_TRUE(other->applyPreparedClipboardCut(*tableCut));
    EXPECT_EQ(titles(*other), (QStringList{u"aaXX"_s, u"YYbb"_s, u"c"_s}));
}

TEST(EditorClipboardCut, StalePreparedCutDoesNothing)
{
    using Change = std::function<void(EditorDocumentController &)>;
    // Most of these leave the titles alone, yet each must end the cut: a caret move, a save, and
    // even a suspension that has already been released.
    const std::pair<const char *, Change> changes[] = {
        {"a character typed", [](EditorDocumentController &c) { typeText(c, u"z"_s); }},
        {"only the caret moved", [](EditorDocumentController &c) { c.setSelection(EditorTextSelection::range(2, 9)); }},
        {"rows and revision after a save",
         [](EditorDocumentController &c) { c.acknowledgePersistence({{c.rows()[0].localKey(), 5}}, {5}); }},
        {"input suspended", [](EditorDocumentController &c) { c.suspendInput(); }},
        {"suspended and released", [](EditorDocumentController &c) { c.suspendInput()->release(); }},
        {"a composition opened", [](EditorDocumentController &c) { openComposition(c); }},
        {"disposed", [](EditorDocumentController &c) { c.dispose(); }},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        auto controller = columnWithTable();
        controller->setSelection(EditorTextSelection::range(2, 8));
        const auto cut = controller->prepareClipboardCut();
        ASSERT_TRUE(cut.has_value());
        // Confirms the cut was valid at first, so the failure after the change is caused by the
        // change.
        EXPECT_TRUE(cut->isCurrent());
        change(*controller);
        // Read after the change, so the typed "z" belongs to the baseline and the comparison shows
        // only what the refused cut did.
        const QStringList before = titles(*controller);
        EXPECT_FALSE(cut->isCurrent());
        EXPECT_FALSE(controller->applyPreparedClipboardCut(*cut));
        EXPECT_EQ(titles(*controller), before);
    }

    // Both controllers have equal content and selection, so a refusal here can only come from the
    // cut belonging to the other one.
    auto owner = columnWithTable();
    auto other = columnWithTable();
    owner->setSelection(EditorTextSelection::range(2, 8));
    other->setSelection(EditorTextSelection::range(2, 8));
    const auto cut = owner->prepareClipboardCut();
    EXPECT_FALSE(other->applyPreparedClipboardCut(*cut));
    EXPECT_EQ(titles(*other), titles(*owner));
    // The cut outlives its controller here, so isCurrent must be able to answer without it.
    owner.reset();
    EXPECT_FALSE(cut->isCurrent()); // a destroyed controller is never reached
}
