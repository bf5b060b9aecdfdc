/*
 * Drives the narrow list's drag handle through a table of small trees and checks the resulting
 * order, the parents and whether anything was written. Each case builds its tree in a fresh
 * harness, arms a database trigger that records updates, and then presses, moves and releases on
 * the real widget. The trigger has to come after the seeding and before the drag, or the count
 * would not speak for the drop alone.
 */
#include "categories_page_fixture.h"

using namespace Qt::StringLiterals;

namespace orvel::categories_page_fixture {
namespace {

// A tree of names: a leading "-" marks a child of the last top-level name before it.
struct ReorderCase {
    const char *name;
    std::vector<const char *> tree;
    // Both are rows of the flattened list, children included, not positions among siblings.
    int from;
    int to;
    std::vector<const char *> expected; // rows after the drop, children indented by two blanks
    // Whether the drop may update the table at all; an unchanged order alone would not show a
    // needless write.
    bool moves;
};

// In the last case A leaves row 0 and lands at row 2, after B1. It cannot join B's children, so it
// goes before C, the next top-level row.
const ReorderCase kReorderCases[] = {
    {"the first of three below the last", {"A", "B", "C"}, 0, 2, {"B", "C", "A"}, true},
    {"the last of three to the top", {"A", "B", "C"}, 2, 0, {"C", "A", "B"}, true},
    {"a child below its sibling", {"A", "-A1", "-A2", "B"}, 1, 2, {"A", "  A2", "  A1", "B"}, true},
    {"a child above its parent stays", {"A", "-A1", "-A2", "B"}, 1, 0, {"A", "  A1", "  A2", "B"}, false},
    {"an only child cannot move", {"A", "-A1", "B"}, 1, 2, {"A", "  A1", "B"}, false},
    {"a parent below its own last child goes to the end", {"A", "-A1", "-A2", "B"}, 0, 3, {"B", "A", "  A1", "  A2"}, true},
    {"a top-level row among another's children stays", {"A", "-A1", "-A2", "B"}, 3, 1, {"A", "  A1", "  A2", "B"}, false},
    {"a top-level row dropped among children lands before the next sibling", {"A", "B", "-B1", "C"}, 0, 2,
     {"B", "  B1", "A", "C"}, true},
};

} // namespace

// The narrow list's lifted row, dropped at an index, moves its category among its own siblings
// only: never under another parent, and with no write when the order would stay.
TEST(CategoriesPageNarrowList, ADroppedRowMovesAmongItsSiblingsOnly)
{
    for (const ReorderCase &c : kReorderCases) {
        SCOPED_TRACE(c.name);
        CategoriesPageHarness harness;
        std::map<QString, qint64> ids;
        // Holds the latest top-level id, so a tree must begin with a name without "-".
        qint64 parent = 0;
        for (const char *entry : c.tree) {
            QString name = QString::fromUtf8(entry);
            if (name.startsWith(u'-')) {
                name.remove(0, 1);
                ids[name] = harness.category(name, parent);
            } else {
                parent = ids[name] = harness.category(name);
            }
        }
        const auto parents = harness.files.query(u"SELECT id, parent_id FROM categories ORDER BY id"_s);
        harness.files.execute(u"CREATE TABLE test_moves (id INTEGER)"_s);
        harness.files.execute(u"CREATE TRIGGER test_count_moves AFTER UPDATE ON categories "
                              "BEGIN INSERT INTO test_moves VALUES (NEW.id); END"_s);
        harness.start(QSize(900, 800));
        // Two lanes would make the row arithmetic below meaningless.
        ASSERT_FALSE(harness.tree()->isWide());

        const qint64 dragged = *harness.model()->facts(c.from).category.id();
        const QPoint from = harness.tree()->controlRect(u"category-sort-%1"_s.arg(dragged)).center();
        harness.pressOn(u"category-sort-%1"_s.arg(dragged));
        // Going from row 3 to row 1 gives minus two row heights, so the pointer moves up.
        const QPoint to = from + QPoint(0, (c.to - c.from) * kCategoryRowHeight);
        harness.moveTo(to);
        // Must be read while the row is still held, since the text describes a sort in progress.
        EXPECT_EQ(harness.tree()->viewport()->accessibleName(),
                  harness.model()->facts(c.from).category.name() + u" kategorisi sıralanıyor"_s);
        harness.release(to);
        harness.settleData();

        QStringList expected;
        for (const char *row : c.expected)
            expected << QString::fromUtf8(row);
        EXPECT_EQ(harness.rows(), expected);
        EXPECT_EQ(harness.files.count(u"SELECT COUNT(*) FROM test_moves"_s) > 0, c.moves);
        // Ordering by id keeps the comparison blind to the new sort order, so only a changed
        // parent can make it differ.
        EXPECT_EQ(harness.files.query(u"SELECT id, parent_id FROM categories ORDER BY id"_s), parents)
            << "no parent changed";
    }
}

} // namespace orvel::categories_page_fixture
