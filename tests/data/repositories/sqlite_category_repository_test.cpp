/*
 * Checks the category tree: placing and moving siblings, limiting priorities, and deleting a
 * branch without losing the time recorded under it. Siblings are ordered by a fractional sort
 * order that a move renumbers to whole steps. Deletion hides rows instead of removing them, so
 * recorded time can still refer to them, while tasks and routines lose their link. The last test
 * covers the separate store that lists and sums the time entries of one category.
 */
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_category_repository.h"
#include "data/repositories/sqlite_category_time_entry_repository.h"
#include "data/repositories/sqlite_routine_repository.h"
#include "data/repositories/sqlite_task_repository.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::errorMessageOf;
using testing::newTask;

class CategoryStoreTest : public ::testing::Test {
protected:
    // Takes the fields by value, so a test names just what matters to it; the name and creation
    // time are filled in here.
    Category create(const QString &name, CategoryFields fields = {})
    {
        fields.name = name;
        fields.createdAt = Instant::local(2024, 3, 1, 9);
        return categories.create(Category(std::move(fields)));
    }
    // (id, sort order) of the children of `parentId`, in list order, deleted ones included.
    std::vector<std::pair<qint64, double>> children(std::optional<qint64> parentId)
    {
        std::vector<std::pair<qint64, double>> rows;
        // Passing true asks for deleted categories as well. They still hold a place among their
        // siblings, so the order checks have to see them.
        for (const Category &category : categories.list(true))
            if (category.parentId() == parentId)
                rows.emplace_back(*category.id(), category.sortOrder());
        return rows;
    }
    qint64 categoryEntry(qint64 categoryId, int minute, qint64 seconds)
    {
        // Inserts directly, with an end 30 seconds after the start whatever `seconds` says. The
        // tests of totals thus show that the stored duration is summed, not the span between the
        // two times. The minute must stay below 60.
        return db.database().exclusive([&](SqlConnection &c) {
            return c.insert(u"category_time_entries"_s,
                            {{u"category_id"_s, categoryId},
                             {u"started_at"_s, Instant::utc(2024, 3, 1, 8, minute).toIsoString()},
                             {u"ended_at"_s, Instant::utc(2024, 3, 1, 8, minute, 30).toIsoString()},
                             {u"duration_seconds"_s, seconds}});
        });
    }

    testing::PlannerTestDatabase db;
    SqliteCategoryRepository categories{db.database()};
    SqliteCategoryTimeEntryRepository categoryEntries{db.database()};
};

TEST_F(CategoryStoreTest, NewCategoriesGoAfterTheirSiblingsUnlessTheyBringAPositiveOrder)
{
    const Category first = create(u"İş"_s);
    EXPECT_EQ(first.sortOrder(), 1.0);
    EXPECT_EQ(create(u"Ev"_s, {.sortOrder = 7.5}).sortOrder(), 7.5);
    // A negative order is not kept: the category goes one step after the highest sibling, 7.5 + 1
    // = 8.5. NaN is treated the same way and gives 9.5.
    EXPECT_EQ(create(u"Spor"_s, {.sortOrder = -2}).sortOrder(), 8.5);
    EXPECT_EQ(create(u"Okul"_s, {.sortOrder = std::nan("")}).sortOrder(), 9.5);
    const Category child = create(u"Proje"_s, {.parentId = first.id()});
    // Numbering starts again at 1 under each parent, so the roots at 9.5 have no effect here.
    EXPECT_EQ(child.sortOrder(), 1.0);
    EXPECT_EQ(categories.list().front().id(), first.id()); // roots first
    EXPECT_EQ(categories.list().back().id(), child.id());
    // An unknown parent is refused by the database, so no orphan is stored.
    EXPECT_THROW(create(u"Yetim"_s, {.parentId = 9999}), SqliteError);
}

TEST_F(CategoryStoreTest, MovingRenumbersTheNewSiblingsOneToN)
{
    // Uneven orders with gaps, so the renumbering to 1, 2, 3, 4 is visible.
    const qint64 a = *create(u"A"_s, {.sortOrder = 0.5}).id();
    const qint64 b = *create(u"B"_s, {.sortOrder = 4}).id();
    const qint64 c = *create(u"C"_s, {.sortOrder = 10}).id();
    const qint64 d = *create(u"D"_s, {.sortOrder = 12}).id();
    categories.deleteCategory(d);

    // The arguments are the category, its new parent and the sibling it should stand before; no
    // parent means the root level.
    categories.move(c, std::nullopt, b); // before its previous sibling
    EXPECT_EQ(children(std::nullopt), (std::vector<std::pair<qint64, double>>{{a, 1}, {c, 2}, {b, 3}, {d, 4}}));

    // The deleted D was renumbered with the others, so it can still mark a position. A goes in
    // front of it and ends at 3.
    categories.move(a, std::nullopt, d); // a soft-deleted sibling is a valid place
    EXPECT_EQ(children(std::nullopt), (std::vector<std::pair<qint64, double>>{{c, 1}, {b, 2}, {a, 3}, {d, 4}}));

    const qint64 x = *create(u"X"_s, {.parentId = a}).id();
    // An unknown sibling is not an error, as it may have vanished since the caller saw it; the
    // move falls back to the end.
    categories.move(b, a, 9999); // no such sibling: last
    EXPECT_EQ(children(a), (std::vector<std::pair<qint64, double>>{{x, 1}, {b, 2}}));
    // The siblings left behind keep their orders.
    EXPECT_EQ(children(std::nullopt), (std::vector<std::pair<qint64, double>>{{c, 1}, {a, 3}, {d, 4}}));
}

TEST_F(CategoryStoreTest, ACategoryCannotMoveIntoItsOwnSubtree)
{
    const qint64 root = *create(u"Kök"_s).id();
    const qint64 child = *create(u"Çocuk"_s, {.parentId = root}).id();
    const qint64 grandchild = *create(u"Torun"_s, {.parentId = child}).id();
    // The category itself and its descendants are refused with different messages. Either move
    // would make a loop that cuts the branch off from the root.
    EXPECT_EQ(errorMessageOf<StateError>([&] { categories.move(root, root, std::nullopt); }),
              u"Kategori kendisinin altına taşınamaz."_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { categories.move(root, grandchild, std::nullopt); }),
              u"Kategori kendi alt kategorisinin altına taşınamaz."_s);
    EXPECT_EQ(children(root), (std::vector<std::pair<qint64, double>>{{child, 1}}));

    // Moving up out of the branch is allowed, even to a place directly before its former ancestor.
    categories.move(grandchild, std::nullopt, root);
    EXPECT_EQ(children(std::nullopt), (std::vector<std::pair<qint64, double>>{{grandchild, 1}, {root, 2}}));
}

TEST_F(CategoryStoreTest, PriorityIsLimitedToOneToFive)
{
    const qint64 id = *create(u"İş"_s).id();
    // Values outside the range are pulled to the nearest limit instead of being refused: 0 and -3
    // become 1, 9 becomes 5.
    const struct {
        qint64 given;
        qint64 stored;
    } cases[] = {{0, 1}, {9, 5}, {4, 4}, {-3, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        categories.updatePriority(id, c.given);
        EXPECT_EQ(categories.list().front().priority(), c.stored);
    }
}

// Regression: a move or priority change of a category another device deleted wrote
// nothing and still reported success.
TEST_F(CategoryStoreTest, EditsOfAMissingCategoryFailWhileDeleteStaysSilent)
{
    const qint64 sibling = *create(u"Kalan"_s).id();
    EXPECT_EQ(errorMessageOf<StateError>([&] { categories.move(9999, std::nullopt, std::nullopt); }),
              u"Kategori bulunamadı."_s);
    EXPECT_EQ(errorMessageOf<StateError>([&] { categories.updatePriority(9999, 2); }), u"Kategori bulunamadı."_s);
    // A repeated delete already has the result the caller wants, so it neither throws nor writes.
    EXPECT_EQ(db.rowsWrittenBy([&] { categories.deleteCategory(9999); }), 0);
    EXPECT_EQ(children(std::nullopt), (std::vector<std::pair<qint64, double>>{{sibling, 1}}));
}

TEST_F(CategoryStoreTest, SoftDeleteHidesTheWholeSubtreeAndKeepsItsTimeReadable)
{
    // A branch three levels deep, with a task at the bottom and a routine in the middle, shows
    // that deletion goes beyond direct children. `kept` and its task must come through untouched.
    const qint64 parent = *create(u"Ebeveyn"_s, {.priority = 4}).id();
    const qint64 child = *create(u"Çocuk"_s, {.parentId = parent}).id();
    const qint64 grandchild = *create(u"Torun"_s, {.parentId = child}).id();
    const qint64 kept = *create(u"Kalan"_s).id();
    Instant now = Instant::local(2024, 3, 5, 14);
    SqliteTaskRepository tasks{db.database(), [&] { return now; }};
    SqliteRoutineRepository routines{db.database(), [&] { return now; }};
    const Task task = tasks.create(newTask(u"Görev"_s, {.categoryId = grandchild}));
    const Task keptTask = tasks.create(newTask(u"Diğer"_s, {.categoryId = kept}));
    const Routine routine = routines.create(
        Routine({.title = u"Rutin"_s, .createdAt = Instant::local(2024, 3, 1), .categoryId = child}));
    const qint64 entry = categoryEntry(grandchild, 0, 30);
    // Task and routine records keep the category they were recorded under.
    db.execute(u"INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds, category_id) "
               "VALUES (?, '2024-03-01T08:00:00.000Z', '2024-03-01T09:00:00.000Z', 3600, ?)"_s,
               {*task.id(), grandchild});
    db.execute(u"INSERT INTO routine_time_entries (routine_id, started_at, ended_at, duration_seconds, category_id) "
               "VALUES (?, '2024-03-01T08:00:00.000Z', '2024-03-01T09:00:00.000Z', 3600, ?)"_s,
               {*routine.id(), child});

    // The timer runs on the grandchild while the parent is deleted, so the guard has to look
    // through the whole branch.
    db.startTimerOn(u"category"_s, grandchild);
    EXPECT_EQ(errorMessageOf<StateError>([&] { categories.deleteCategory(parent); }),
              u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s);
    // The task still has its category, so the refusal came before, or undid, the unlinking of
    // tasks.
    EXPECT_EQ(tasks.findById(*task.id())->categoryId(), grandchild);
    db.execute(u"DELETE FROM active_timer"_s);

    db.startTimerOn(u"task"_s, *task.id()); // a task that loses its category does not block
    categories.deleteCategory(parent);

    std::vector<qint64> listed;
    for (const Category &category : categories.list())
        listed.push_back(*category.id());
    EXPECT_EQ(listed, std::vector<qint64>{kept});
    // Parent, child, grandchild and the kept one: the hidden rows are still stored, and the parent
    // keeps its priority of 4.
    EXPECT_EQ(categories.list(true).size(), 4u);
    EXPECT_EQ(categories.list(true).front().priority(), 4);
    EXPECT_FALSE(tasks.findById(*task.id())->categoryId());
    // Losing its category through this delete does not count as an edit of the task, so its update
    // time stays as it was.
    EXPECT_EQ(tasks.findById(*task.id())->updatedAt(), task.updatedAt());
    EXPECT_EQ(tasks.findById(*keptTask.id())->categoryId(), kept);
    EXPECT_FALSE(routines.list().front().categoryId());
    // The recorded time still belongs to its category and still resolves to its name.
    ASSERT_EQ(categoryEntries.listForCategory(grandchild).size(), 1u);
    EXPECT_EQ(categoryEntries.listForCategory(grandchild).front().id(), entry);
    EXPECT_EQ(categoryEntries.totalSecondsForCategory(grandchild), 30);
    EXPECT_EQ(db.value(u"SELECT name FROM categories WHERE id = ?"_s, {grandchild}).toText(), u"Torun"_s);
    // The link is cleared on the task and the routine themselves, but their past records keep the
    // category, so old time is not moved to another heading.
    EXPECT_EQ(db.value(u"SELECT category_id FROM time_entries"_s), SqlValue(grandchild));
    EXPECT_EQ(db.value(u"SELECT category_id FROM routine_time_entries"_s), SqlValue(child));
}

TEST_F(CategoryStoreTest, TimeEntriesListTheNewest200WhileTheTotalCoversAll)
{
    const qint64 id = *create(u"Çalışma"_s).id();
    const qint64 child = *create(u"Alt"_s, {.parentId = id}).id();
    std::vector<qint64> entries;
    // Durations run from 1 to 250, so the sum is 250 * 251 / 2 = 31375. The start minutes run from
    // 0 to 49.
    for (int i = 0; i < 250; ++i)
        entries.push_back(categoryEntry(id, i / 5, i + 1)); // five records share each start time
    // Time of a child category must not count towards its parent; these 1000 seconds would show in
    // the total at once.
    categoryEntry(child, 0, 1000);

    const std::vector<CategoryTimeEntry> listed = categoryEntries.listForCategory(id);
    ASSERT_EQ(listed.size(), 200u);
    EXPECT_EQ(listed.front().id(), entries.back());
    // The newest 200 of 250 are indexes 249 down to 50. Index 50 is the first of five records with
    // the same start, so the order within a tie matters throughout the list: the higher id comes
    // first.
    EXPECT_EQ(listed.back().id(), entries[50]);
    EXPECT_EQ(categoryEntries.totalSecondsForCategory(id), 250 * 251 / 2);
    EXPECT_EQ(categoryEntries.totalSecondsForCategory(9999), 0);

    // The second delete finds nothing and is accepted. The entry had 250 seconds, so the total
    // falls once, to 31125.
    categoryEntries.deleteEntry(entries.back());
    categoryEntries.deleteEntry(entries.back());
    EXPECT_EQ(categoryEntries.totalSecondsForCategory(id), 250 * 251 / 2 - 250);
}

} // namespace
} // namespace orvel
