#include "editor/controller/editor_test_support.h"

#include "editor/folding/editor_section_folding.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::editor_test;

namespace {

// A title per row; "H1", "H2" and "H3" rows are headings of that level.
std::unique_ptr<EditorDocumentController> headedOutline(const QStringList &titles)
{
    QList<CreatorIdeaDocumentBlock> blocks = paragraphs(titles);
    for (CreatorIdeaDocumentBlock &block : blocks)
        if (block.title.startsWith(u'H'))
            block.textFormat = DocumentTextFormat(block.title.mid(1, 1).toInt());
    return controllerOf(blocks);
}

QSet<int> keysAt(const EditorDocumentController &controller, const QList<int> &indexes)
{
    QSet<int> keys;
    for (const int index : indexes)
        keys.insert(controller.rows()[index].localKey());
    return keys;
}

} // namespace

TEST(EditorSectionFolding, HeadingsOwnTheRowsUpToTheNextHeadingOfTheirRank)
{
    auto controller = headedOutline({u"H1"_s, u"P"_s, u"H2"_s, u"P"_s, u"H1"_s, u"P"_s, u"H2"_s, u"H2"_s});
    EditorSectionFolding folding;
    folding.updateRows(controller->rowList());
    const auto key = [&](int index) { return controller->rows()[index].localKey(); };
    EXPECT_EQ(folding.sections().size(), 3);
    EXPECT_EQ(folding.sections().value(key(0)), (EditorHeadingSection{0, 4}));
    EXPECT_EQ(folding.sections().value(key(2)), (EditorHeadingSection{2, 4}));
    EXPECT_EQ(folding.sections().value(key(4)), (EditorHeadingSection{4, 8})); // lower ranks nest inside
    EXPECT_FALSE(folding.sections().contains(key(6)));                         // followed by an H2 at once
    EXPECT_FALSE(folding.sections().contains(key(7)));                         // the last row
}

TEST(EditorSectionFolding, FoldingHidesASectionAndSaysHowMany)
{
    auto controller = headedOutline({u"H1"_s, u"P"_s, u"H2"_s, u"P"_s, u"H1"_s, u"P"_s});
    EditorSectionFolding folding;
    folding.updateRows(controller->rowList());
    const int first = controller->rows()[0].localKey();
    const int nested = controller->rows()[2].localKey();
    EXPECT_TRUE(folding.toggle(first));
    EXPECT_EQ(folding.hiddenRowKeys(), keysAt(*controller, {1, 2, 3}));
    EXPECT_EQ(folding.hiddenRowKeys().size(), 3);
    EXPECT_TRUE(folding.toggle(nested));
    EXPECT_EQ(folding.hiddenRowKeys(), keysAt(*controller, {1, 2, 3}));
    EXPECT_TRUE(folding.toggle(first));
    EXPECT_EQ(folding.hiddenRowKeys(), keysAt(*controller, {3}));

    // Revealing a hidden row opens every fold around it; a folded heading itself stays.
    EXPECT_TRUE(folding.toggle(first));
    EXPECT_FALSE(folding.revealRows(0, 0));
    EXPECT_FALSE(folding.revealRows(3, 2));
    EXPECT_TRUE(folding.revealRows(3, 3));
    EXPECT_TRUE(folding.hiddenRowKeys().isEmpty());
    EXPECT_TRUE(folding.collapsedKeys().isEmpty());
}

TEST(EditorSectionFolding, AnEditThatNeedsAHiddenRowExpandsItsSection)
{
    auto controller = headedOutline({u"H1"_s, u"gizli"_s, u"son"_s});
    controller->setSelection(EditorTextSelection::collapsed(3));
    controller->setHeadingLevel(0); // "son" is not a heading; the fold is H1 over rows 1 and 2
    controller->setSelection(EditorTextSelection::collapsed(0));
    EditorSectionFolding folding;
    folding.updateRows(controller->rowList());
    ASSERT_TRUE(folding.toggle(controller->rows()[0].localKey()));
    // The caret goes into the hidden row: the view reveals it before it edits there.
    const int row = controller->rowAtOffset(controller->lineStarts()[1] + 2);
    EXPECT_TRUE(folding.revealRows(row, row));
    EXPECT_FALSE(folding.hiddenRowKeys().contains(controller->rows()[1].localKey()));
}

TEST(EditorSectionFolding, FoldsFollowTheirHeadingAcrossEdits)
{
    auto controller = headedOutline({u"H1"_s, u"P"_s});
    EditorSectionFolding folding;
    folding.updateRows(controller->rowList());
    const int heading = controller->rows()[0].localKey();
    folding.toggle(heading);
    const int version = folding.version();
    folding.updateRows(controller->rowList());
    EXPECT_EQ(folding.version(), version); // the same list object

    // A row typed inside the folded section is hidden at once.
    controller->setSelection(EditorTextSelection::collapsed(static_cast<int>(controller->value().text.size())));
    typeText(*controller, u"\nyeni"_s);
    folding.updateRows(controller->rowList());
    EXPECT_EQ(folding.hiddenRowKeys(), keysAt(*controller, {1, 2}));

    // A toggle of a key that heads nothing changes nothing.
    const int before = folding.version();
    EXPECT_FALSE(folding.toggle(controller->rows()[1].localKey()));
    EXPECT_EQ(folding.version(), before);

    // Losing its heading level ends the fold.
    controller->setSelection(EditorTextSelection::collapsed(0));
    controller->setHeadingLevel(0);
    folding.updateRows(controller->rowList());
    EXPECT_TRUE(folding.collapsedKeys().isEmpty());
    EXPECT_TRUE(folding.hiddenRowKeys().isEmpty());
}

// The sections an edit keeps are not worked out again, so after each edit of the table, on
// top of the ones before, they and the rows a fold hides equal a fresh folding's.
TEST(EditorSectionFolding, AnEditedFoldingMatchesAFreshOne)
{
    auto controller = headedOutline({u"H1"_s, u"P"_s, u"H2"_s, u"P"_s, u"P"_s, u"H1"_s, u"P"_s, u"H2"_s, u"P"_s});
    EditorRowList rows = controller->rows();
    const auto heading = [](int level) { return EditorRowChanges{.textFormat = DocumentTextFormat(level)}; };
    struct Edit {
        const char *name;
        std::function<void(EditorRowList &)> apply;
    };
    const Edit edits[] = {
        {"typing in a folded row", [](EditorRowList &rows) { rows[3] = rows[3].copyWith({.title = u"Pa"_s}); }},
        {"typing in a heading", [](EditorRowList &rows) { rows[2] = rows[2].copyWith({.title = u"H2 uzun"_s}); }},
        {"a paragraph becomes a heading", [&](EditorRowList &rows) { rows[4] = rows[4].copyWith(heading(3)); }},
        {"a heading changes its level", [&](EditorRowList &rows) { rows[2] = rows[2].copyWith(heading(1)); }},
        {"a heading becomes a paragraph", [&](EditorRowList &rows) { rows[7] = rows[7].copyWith(heading(0)); }},
        {"a row is inserted", [](EditorRowList &rows) { rows.insert(1, EditorRow({.localKey = 100, .title = u"yeni"_s})); }},
        {"a row is removed", [](EditorRowList &rows) { rows.removeAt(3); }},
    };
    EditorSectionFolding folding;
    folding.updateRows(std::make_shared<const EditorRowList>(rows));
    folding.toggle(rows[0].localKey());
    folding.toggle(rows[5].localKey());
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply(rows);
        const auto list = std::make_shared<const EditorRowList>(rows);
        folding.updateRows(list);
        EditorSectionFolding fresh;
        fresh.updateRows(list);
        for (const int key : folding.collapsedKeys())
            fresh.toggle(key);
        EXPECT_EQ(folding.sections(), fresh.sections());
        EXPECT_EQ(folding.headingKeys(), QSet<int>(fresh.sections().keyBegin(), fresh.sections().keyEnd()));
        EXPECT_EQ(folding.hiddenRowKeys(), fresh.hiddenRowKeys());
    }
}
