/*
 * Checks that a layout configured again after each edit gives the same result as one built from
 * scratch. Both tests keep one long-lived layout, change its row list step by step, and hand it to
 * a shared comparison together with a fresh layout. The edits pile up, so a step starts from
 * whatever the earlier ones left in the reused layout. The starting rows mix depths and row kinds
 * because an edit to one row can change the numbers of later rows.
 */
#include "editor/viewport/editor_viewport_layout.h"
#include "editor/viewport/viewport_test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::viewport_test;

namespace {

EditorRow listRow(int key, DocumentListStyle list, int depth = 0)
{
    return row(key, QStringLiteral("Madde %1").arg(key), {.depth = depth, .textFormat = blockFormat(listStyle(list))});
}

// Numbered runs at two depths split by paragraphs, bullets, a to-do, a heading and a table.
EditorRowList mixedRows()
{
    using enum DocumentListStyle;
    // Key k starts at index k - 1. Keys 2, 3 and 6 are one run at depth 0 around the deeper run of
    // 4 and 5; paragraph 7 keeps 8 and 9 in a run of their own.
    return {row(1, u"Başlık"_s, {.textFormat = DocumentTextFormat(1)}),
            listRow(2, numbered),
            listRow(3, numbered),
            listRow(4, numbered, 1),
            listRow(5, numbered, 1),
            listRow(6, numbered),
            row(7, u"Ara paragraf"_s),
            listRow(8, numbered),
            listRow(9, numbered),
            listRow(10, bullet),
            row(11, u"Yapılacak"_s, {.blockType = CreatorIdeaBlockType::todo}),
            row(12, u"Tablolu"_s, {.table = table(u"t"_s, 2)}),
            listRow(13, numbered),
            row(14, u"Son"_s)};
}

EditorLayoutConfiguration configured(const EditorRowList &rows, const QSet<int> &hidden = {})
{
    EditorLayoutConfiguration configuration = configurationOf(rows);
    configuration.hiddenRowKeys = hidden;
    return configuration;
}

// Everything a painted row shows, with its label and the width its text was laid out in.
void expectSameLayouts(EditorViewportLayout &changed, EditorViewportLayout &fresh)
{
    // A failed ASSERT leaves only this helper, so the calling test goes on with its next step.
    ASSERT_EQ(changed.rows().size(), fresh.rows().size());
    ASSERT_EQ(changed.visibleIndices(), fresh.visibleIndices());
    for (int i = 0; i < fresh.rows().size(); ++i) {
        SCOPED_TRACE(i);
        // Both layouts go from the top down, so the heights above row i are measured in each
        // before its top is compared. A fresh layout would otherwise still hold estimates there.
        const EditorRowLayout a = changed.layoutRow(i);
        const EditorRowLayout b = fresh.layoutRow(i);
        EXPECT_DOUBLE_EQ(a.top, b.top);
        EXPECT_DOUBLE_EQ(a.height, b.height);
        EXPECT_DOUBLE_EQ(a.textLeft, b.textLeft);
        EXPECT_DOUBLE_EQ(a.painter->width(), b.painter->width());
        EXPECT_EQ(changed.markerLabel(a.row.key()), fresh.markerLabel(b.row.key()));
        EXPECT_EQ(a.markerPainter ? a.markerPainter->plainText() : QString(),
                  b.markerPainter ? b.markerPainter->plainText() : QString());
    }
    EXPECT_DOUBLE_EQ(changed.totalHeight(), fresh.totalHeight());
}

} // namespace

// A configure after an edit reuses what the edit left alone: after each edit of the table,
// on top of the ones before, the reused layout lays out every row as a fresh one does.
TEST(EditorViewportLayoutChanges, AnEditedLayoutMatchesAFreshOne)
{
    using enum DocumentListStyle;
    struct Edit {
        const char *name;
        std::function<void(EditorRowList &)> apply;
    };
    // Indices refer to the list as the earlier edits left it: once key 20 sits at index 1, index 4
    // holds key 4 and removeAt(2) takes out key 2.
    const Edit edits[] = {
        {"typing in a row", [](EditorRowList &rows) { rows[7] = rows[7].copyWith({.title = u"Madde 8 uzadı"_s}); }},
        {"a paragraph joins two numbered runs",
         [](EditorRowList &rows) { rows[6] = rows[6].copyWith({.textFormat = blockFormat(listStyle(numbered))}); }},
        {"a numbered row inserted at the top renumbers the run",
         [](EditorRowList &rows) { rows.insert(1, listRow(20, numbered)); }},
        {"a deeper row comes up a level", [](EditorRowList &rows) { rows[4] = rows[4].copyWith({.depth = 0}); }},
        {"a numbered row is removed", [](EditorRowList &rows) { rows.removeAt(2); }},
        {"a heading becomes a bullet",
         [](EditorRowList &rows) {
             rows[0] = rows[0].copyWith({.textFormat = blockFormat(listStyle(bullet))});
         }},
        {"the table changes", [](EditorRowList &rows) {
             const int index = static_cast<int>(
                 std::find_if(rows.cbegin(), rows.cend(), [](const EditorRow &r) { return r.table().has_value(); }) -
                 rows.cbegin());
             rows[index] = rows[index].copyWith({.table = table(u"t"_s, 5)});
         }},
        {"rows are added at the end",
         [](EditorRowList &rows) {
             rows.append(listRow(21, numbered));
             rows.append(listRow(22, numbered, 1));
         }},
        {"the first rows go", [](EditorRowList &rows) { rows.remove(0, 3); }},
        {"every row goes but one", [](EditorRowList &rows) { rows = {rows.last()}; }},
    };
    EditorViewportLayout changed;
    EditorRowList rows = mixedRows();
    changed.configure(configured(rows));
    // Measures rows before the first edit, so the configures below have something to reuse.
    changed.measureRange(0, 2000);
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply(rows);
        changed.configure(configured(rows));
        EditorViewportLayout fresh;
        fresh.configure(configured(rows));
        expectSameLayouts(changed, fresh);
    }
}

// Folding hides rows from the tops; edits under a fold, and the fold's opening, move them
// as a fresh layout places them.
TEST(EditorViewportLayoutChanges, FoldedRowsStayOutOfTheTopsThroughEdits)
{
    EditorRowList rows = mixedRows();
    EditorViewportLayout changed;
    changed.configure(configured(rows));
    changed.measureRange(0, 2000);
    const auto step = [&](const QSet<int> &hidden) {
        changed.configure(configured(rows, hidden));
        EditorViewportLayout fresh;
        fresh.configure(configured(rows, hidden));
        expectSameLayouts(changed, fresh);
    };
    step({3, 4, 5});
    // Index 3 is key 4, which is hidden, so its new title must not move any top.
    rows[3] = rows[3].copyWith({.title = u"Gizli satır değişti"_s});
    step({3, 4, 5});
    // Key 30 lands between the numbered keys 8 and 9 and splits their run; the removal further
    // down joins it again.
    rows.insert(8, row(30, u"Yeni"_s));
    step({3, 4, 5});
    step({});
    rows.removeAt(8);
    step({});
}
