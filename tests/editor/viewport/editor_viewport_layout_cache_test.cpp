/*
 * Checks what an EditorViewportLayout keeps between calls: built paragraphs, measured row heights
 * and the panel heights of tables. The tests drive it through one cycle: configure with a row
 * list, then precache, lay out or measure rows, then often configure again with changed input.
 * Counters and cache queries then show what was kept and what was built anew. The last test covers
 * EditorTableIdentity on its own, which tells one table object from another with equal content.
 */
#include "editor/cells/editor_table_viewport_metrics.h"
#include "editor/viewport/editor_table_identity.h"
#include "editor/viewport/editor_viewport_layout.h"
#include "editor/viewport/viewport_test_support.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace orvel;
using namespace orvel::viewport_test;

namespace {

// A table whose one cell runs over five lines, so its measured panel is taller than the
// 36 px a row the estimate reserves.
DocumentTable tallTable(const QString &id) { return table(id, 1, u"bir\nikı\nüç\ndört\nbeş"_s); }

// The configuration is taken by value, so the caller's copy keeps its rows and can be used again
// as the starting point of the next case.
EditorLayoutConfiguration withRows(EditorLayoutConfiguration configuration, const EditorRowList &rows)
{
    // The list is copied into a new shared object on each call, so even unchanged rows arrive
    // under a different pointer.
    configuration.rows = std::make_shared<const EditorRowList>(rows);
    return configuration;
}

} // namespace

// Fills the paragraph cache to its limit of 128, touches two old entries, then adds more rows to
// see which ones leave.
TEST(EditorViewportLayoutCache, BoundsTheParagraphCacheLeastRecentlyUsedFirst)
{
    // Row i has key i + 1.
    EditorViewportLayout layout;
    layout.configure(configurationOf(paragraphRows(300)));
    for (int i = 0; i < 128; ++i)
        layout.precacheRow(i);
    EXPECT_EQ(layout.cachedPainterCount(), 128);
    // Holding the pointer keeps the paragraph object alive after the cache drops it, so isDisposed
    // can still be asked at the end. It also shows that eviction disposes the paragraph explicitly
    // and does not wait for the last owner.
    const std::shared_ptr<const EditorTextParagraph> second = layout.layoutRow(1).painter; // touches key 2
    // Precaching a row that is already cached builds nothing but counts as a use. The order from
    // oldest to newest is now 3, 4, ... 128, 2, 1.
    layout.precacheRow(0);                                                                  // touches key 1

    // Key 129 is one paragraph too many, so one entry has to go. Without the two touches above it
    // would have been key 1.
    layout.precacheRow(128);
    EXPECT_EQ(layout.cachedPainterCount(), 128);
    EXPECT_TRUE(layout.hasCachedPainter(1));
    EXPECT_TRUE(layout.hasCachedPainter(2));
    EXPECT_FALSE(layout.hasCachedPainter(3)); // the least recently used
    EXPECT_TRUE(layout.hasCachedPainter(4));
    EXPECT_TRUE(layout.hasCachedPainter(129));
    EXPECT_FALSE(second->isDisposed());

    for (int i = 129; i < 300; ++i)
        layout.precacheRow(i);
    EXPECT_EQ(layout.cachedPainterCount(), 128);
    // The last 128 keys built are 173 to 300, and 300 - 128 = 172 is the highest key gone. The
    // touches of keys 1 and 2 only delayed their eviction.
    for (int key = 1; key <= 300; ++key)
        ASSERT_EQ(layout.hasCachedPainter(key), key > 300 - 128) << key;
    EXPECT_TRUE(second->isDisposed()); // an evicted paragraph is released
}

TEST(EditorViewportLayoutCache, CountsMarkersAndKeepsProtectedRows)
{
    // Rows and paragraphs are expected separately because the limit counts paragraphs: a bullet
    // row costs two, its text and its marker, so 128 / 2 = 64 rows fit.
    struct Case {
        const char *name;
        EditorRowFields fields;
        int protectedRows;
        int rowsCached;
        int paragraphsCached;
    };
    // Protected rows may push the cache past 128. With 200 of them nothing is left for the others,
    // yet the row just built stays, giving 201. With 100 bullet rows it is 101 rows and 2 * 101 =
    // 202 paragraphs.
    const Case cases[] = {
        {"plain rows: 128 paragraphs", {}, 0, 128, 128},
        {"a bullet row holds two paragraphs", {.textFormat = blockFormat(listStyle(DocumentListStyle::bullet))}, 0, 64,
         128},
        // Beyond the protected rows only the most recent one stays.
        {"200 protected rows stay", {}, 200, 201, 201},
        {"protected bullet rows stay with their markers",
         {.textFormat = blockFormat(listStyle(DocumentListStyle::bullet))}, 100, 101, 202},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorViewportLayout layout;
        const EditorRowList rows = paragraphRows(250, c.fields);
        layout.configure(configurationOf(rows));
        QSet<int> keys;
        for (int i = 0; i < c.protectedRows; ++i)
            keys.insert(rows[i].key());
        // The protected keys must be set before the rows are precached, as the first of them would
        // otherwise be evicted while the later ones are built.
        layout.protectVisibleRowKeys(keys);
        for (int i = 0; i < rows.size(); ++i)
            layout.precacheRow(i);
        EXPECT_EQ(layout.cachedPainterCount(), c.paragraphsCached);
        int cachedRows = 0;
        for (const EditorRow &r : rows)
            cachedRows += layout.hasCachedPainter(r.key()) ? 1 : 0;
        EXPECT_EQ(cachedRows, c.rowsCached);
        for (const int key : keys)
            EXPECT_TRUE(layout.hasCachedPainter(key));
    }

    // A range taller than the cache keeps every row it shows.
    EditorViewportLayout layout(0);
    layout.configure(configurationOf(paragraphRows(400)));
    // The range is 5600 px tall and must yield at least 200 rows, well over 128. The equal count
    // and the undisposed painters show that no row of the range was evicted while the rest was
    // being laid out.
    const QList<EditorRowLayout> range = layout.measureRange(0, 200 * 28.0);
    EXPECT_GE(range.size(), 200);
    EXPECT_EQ(layout.cachedPainterCount(), range.size());
    for (const EditorRowLayout &laid : range)
        EXPECT_FALSE(laid.painter->isDisposed());
}

// A table's measured panel height is remembered by the table object, not by the row or by equal
// content, and serves the next estimate of a row that carries the same object.
TEST(EditorViewportLayoutCache, RemembersTablePanelHeightsByTableObject)
{
    const double header = EditorTableViewportMetrics::headerHeightFor(1.0);
    // The height estimated for a row with a one-row table that has not been measured; 36 is the
    // single body row.
    const double reserved = 28 + header + 36 + 8;
    const EditorRow tableRow = row(1, u"Tablo"_s, {.table = tallTable(u"t"_s)});
    const EditorLayoutConfiguration configuration = configurationOf({tableRow});
    EditorViewportLayout layout;
    layout.configure(configuration);
    EXPECT_DOUBLE_EQ(layout.totalHeight(), reserved);
    // Laying the row out replaces the estimate with the real height, which is larger because of
    // the five-line cell, and stores the panel height for the table.
    const double measured = layout.layoutRow(0).height;
    EXPECT_GT(measured, reserved);
    EXPECT_EQ(layout.cachedTableHeightCount(), 1);

    struct Case {
        const char *name;
        EditorRow row;
        double estimate;
    };
    // There is one row, so the total height is that row's estimate. A changed title drops the
    // row's own measured height in every case, which leaves the remembered panel as the only way
    // to get the measured value back.
    const Case cases[] = {
        // The caption changed: the row is estimated again, with its table's measured panel.
        {"the same table object carried over", tableRow.copyWith({.title = u"Tablo 2"_s}), measured},
        {"an equal table built apart", row(1, u"Tablo 3"_s, {.table = tallTable(u"t"_s)}), reserved},
        {"an edited table", tableRow.copyWith({.title = u"Tablo 4"_s, .table = tableRow.table()->withHeaderRow(true)}),
         reserved},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        layout.configure(withRows(configuration, {c.row}));
        EXPECT_DOUBLE_EQ(layout.totalHeight(), c.estimate);
        layout.configure(configuration); // back to the measured table
    }

    // A full invalidation forgets the heights.
    EditorLayoutConfiguration wider = configuration;
    // One pixel of width is enough to invalidate everything. The row still carries the same table
    // object, so falling back to the reserved height proves that the remembered one is gone.
    wider.width += 1;
    layout.configure(withRows(wider, {tableRow.copyWith({.title = u"Geniş"_s})}));
    EXPECT_EQ(layout.cachedTableHeightCount(), 0);
    EXPECT_DOUBLE_EQ(layout.totalHeight(), reserved);
}

TEST(EditorViewportLayoutCache, KeepsAtMost32TableHeightsOldestOut)
{
    EditorRowList rows;
    // Each table has its own id and is a separate object, so the 33 rows need 33 entries, one more
    // than the limit.
    for (int i = 0; i < 33; ++i)
        rows.append(row(i + 1, u"Tablo"_s, {.table = tallTable(QStringLiteral("t%1").arg(i))}));
    const EditorLayoutConfiguration configuration = configurationOf(rows);
    EditorViewportLayout layout;
    layout.configure(configuration);
    // Rows are laid out in order, so the table of row 0 is the oldest entry and drops out when row
    // 32 is measured.
    for (int i = 0; i < rows.size(); ++i)
        layout.layoutRow(i);
    EXPECT_EQ(layout.cachedTableHeightCount(), 32);

    // Re-estimate the first and the last row: only the last table's height is remembered.
    EditorRowList changed = rows;
    // New titles force both rows to be estimated again; the rows between them keep the heights
    // they have.
    changed[0] = rows[0].copyWith({.title = u"İlk"_s});
    changed[32] = rows[32].copyWith({.title = u"Son"_s});
    const double measured = layout.layoutRow(32).height;
    layout.configure(withRows(configuration, changed));
    const double reserved = 28 + EditorTableViewportMetrics::headerHeightFor(1.0) + 36 + 8;
    // The distance between two row tops is the height of the upper row, and the total less the top
    // of the last row is the height of that last row.
    EXPECT_DOUBLE_EQ(layout.rowTop(1) - layout.rowTop(0), reserved);
    EXPECT_DOUBLE_EQ(layout.totalHeight() - layout.rowTop(32), measured);
}

// Each case starts from a fully measured layout, applies one change and expects the same number
// twice: rows that fell back to an estimate, and paragraphs built when measuring again.
TEST(EditorViewportLayoutCache, ReconfiguringLaysOutOnlyWhatChanged)
{
    const EditorRowList rows = paragraphRows(40);
    const EditorLayoutConfiguration base = configurationOf(rows);
    struct Case {
        const char *name;
        std::function<void(EditorLayoutConfiguration &, EditorViewportLayout &)> change;
        int rebuilt;
    };
    // The changes with 40 affect the whole layout and discard every row. Width is compared without
    // tolerance, and a foldable heading key of 99 counts although the 40 rows have no such key.
    // Folding rows discards nothing.
    const Case cases[] = {
        {"identical inputs, new list objects", [](EditorLayoutConfiguration &c,
                                                  EditorViewportLayout &) { c = withRows(c, *c.rows); },
         0},
        {"one title changed",
         [](EditorLayoutConfiguration &c, EditorViewportLayout &) {
             EditorRowList changed = *c.rows;
             changed[7] = changed[7].copyWith({.title = u"Yeni başlık"_s});
             c = withRows(c, changed);
         },
         1},
        {"a row inserted",
         [](EditorLayoutConfiguration &c, EditorViewportLayout &) {
             EditorRowList changed = *c.rows;
             // Key 1000 is not used by another row. The rows after index 3 move down by one and
             // still keep their layout, so they are not matched by position.
             changed.insert(3, row(1000, u"Araya"_s));
             c = configurationOf(changed, c.width);
         },
         1},
        {"only the folded rows changed", [](EditorLayoutConfiguration &c,
                                            EditorViewportLayout &) { c.hiddenRowKeys = {5, 6}; },
         0},
        {"the width changed by 0.0001", [](EditorLayoutConfiguration &c, EditorViewportLayout &) { c.width += 0.0001; },
         40},
        {"the base style changed",
         [](EditorLayoutConfiguration &c, EditorViewportLayout &) { c.baseStyle.color = 0xFF202020u; }, 40},
        {"the text scale changed", [](EditorLayoutConfiguration &c, EditorViewportLayout &) { c.textScale = 1.1; }, 40},
        {"the foldable headings changed",
         [](EditorLayoutConfiguration &c, EditorViewportLayout &) { c.foldableHeadingKeys = {99}; }, 40},
        {"the font metrics changed",
         [](EditorLayoutConfiguration &, EditorViewportLayout &layout) { layout.invalidateFontMetrics(); }, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorViewportLayout layout;
        layout.configure(base);
        // The range reaches far past the last row, so all 40 are measured. They fit within the 128
        // paragraphs, so no eviction disturbs the counts.
        layout.measureRange(0, 1e6);
        const int built = layout.paragraphsBuilt();
        EXPECT_EQ(built, 40);

        EditorLayoutConfiguration next = base;
        // The layout is passed as well because the font metrics case changes no configuration
        // field; it invalidates the layout directly, and the configure call below then gets the
        // same input as before.
        c.change(next, layout);
        layout.configure(next);
        // Counted before the next measureRange, which would measure these rows and hide which of
        // them had lost their height.
        int estimated = 0;
        for (int i = 0; i < layout.rows().size(); ++i)
            estimated += layout.isRowHeightMeasured(i) ? 0 : 1;
        EXPECT_EQ(estimated, c.rebuilt);
        layout.measureRange(0, 1e6);
        EXPECT_EQ(layout.paragraphsBuilt() - built, c.rebuilt);
    }

}

TEST(EditorViewportLayoutCache, AParagraphBuiltAheadStaysWhileItsRowStays)
{
    // Rows 3 and 9 are built ahead of a jump, their heights still estimated; a keystroke in
    // row 9 then reconfigures the layout before the jump lays them out.
    const EditorRowList rows = paragraphRows(40);
    const EditorLayoutConfiguration base = configurationOf(rows);
    EditorRowList typedInto = rows;
    typedInto[9] = rows[9].copyWith({.title = rows[9].title() + u"a"_s});
    struct Case {
        const char *name;
        EditorLayoutConfiguration next;
        bool keepsRow3;
    };
    // This configuration contains the keystroke too, so it differs from the first case only in its
    // width.
    EditorLayoutConfiguration wider = withRows(base, typedInto);
    wider.width += 10;
    const Case cases[] = {
        {"a keystroke in another row", withRows(base, typedInto), true},
        {"a new width, which lays every row out again", wider, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorViewportLayout layout;
        layout.configure(base);
        layout.precacheRow(3);
        layout.precacheRow(9);
        layout.configure(c.next);
        // Precaching builds the paragraph but leaves the height an estimate, so a paragraph must
        // be kept on account of its unchanged row and not because the row was measured.
        EXPECT_FALSE(layout.isRowHeightMeasured(3));
        EXPECT_EQ(layout.hasCachedPainter(rows[3].key()), c.keepsRow3);
        EXPECT_FALSE(layout.hasCachedPainter(rows[9].key())) << "the paragraph of the changed row went";
        // Measuring the rows builds only what did not stay.
        const int built = layout.paragraphsBuilt();
        layout.layoutRow(3);
        layout.layoutRow(9);
        // Row 9 is built again in both cases; row 3 adds a second build only when the new width
        // has dropped its paragraph.
        EXPECT_EQ(layout.paragraphsBuilt() - built, c.keepsRow3 ? 1 : 2);
    }
}

// Identity follows the object through copies and through a row's copyWith, while a table built
// apart or edited is a different one even if its id is the same.
TEST(EditorTableIdentity, TellsTableObjectsApart)
{
    const DocumentTable original = table(u"t"_s, 2);
    const DocumentTable copy = original; // NOLINT: the copy is the point
    const EditorRow carrier = row(1, u"a"_s, {.table = original}).copyWith({.title = u"b"_s});
    struct Case {
        const char *name;
        DocumentTable other;
        bool same;
    };
    const Case cases[] = {
        {"a copy", copy, true},
        {"the table of a row carried over", *carrier.table(), true},
        {"an equal table built apart", table(u"t"_s, 2), false},
        {"the header row switched", original.withHeaderRow(true), false},
        {"a cell edited", original.updateCell(u"t-x0-0"_s, {.text = u"yeni"_s}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditorTableIdentity::isSameEditorTable(original, c.other), c.same);
        EXPECT_EQ(EditorTableIdentity(original) == EditorTableIdentity(c.other), c.same);
        // Equal identities must hash alike to work as keys in a hash container. Different ones may
        // collide, so nothing is expected of their hashes.
        if (c.same) {
            EXPECT_EQ(qHash(EditorTableIdentity(original)), qHash(EditorTableIdentity(c.other)));
        }
    }
}
