/*
 * Runs the task repository against a test database and checks what it returns, what it stores and
 * how many rows it writes. Tests create tasks through the fixture, make a repository call, then
 * read the result back through the repository or with plain SQL. The repository's clock reads a
 * fixture member, so a test that moves that member forward decides the timestamp of the next
 * write. Refusals are matched by exception type and mostly by exact message, so changing a
 * user-visible text breaks these tests.
 */
#include "data/planner_test_database.h"
#include "data/repositories/sqlite_task_repository.h"

#include "domain/services/task_tree.h"

#include <gtest/gtest.h>
#include <map>

namespace orvel {
namespace {

using namespace Qt::StringLiterals;

using testing::newTask;

class TaskStoreTest : public ::testing::Test {
protected:
    // Goes through the repository rather than plain SQL, so the returned task carries its stored
    // id and sort key. That is why the tests dereference id() without a check.
    Task create(const QString &title, TaskFields fields = {}) { return tasks.create(newTask(title, std::move(fields))); }
    // Reads the column itself, so a sort key is checked as stored and not as a returned Task
    // reports it.
    double sortOrderOf(qint64 id)
    {
        return db.value(QStringLiteral("SELECT sort_order FROM tasks WHERE id = ?"), {id}).toReal();
    }
    // Collects each marked row instead of asking currentFocus() for one, so a second mark left
    // behind by mistake would show up. The query has no ORDER BY, which is enough while at most
    // one row is expected.
    std::vector<qint64> focusIds()
    {
        std::vector<qint64> ids;
        for (const SqlRow &row : db.query(QStringLiteral("SELECT id FROM tasks WHERE is_current_focus = 1")))
            ids.push_back(row.integer(QStringLiteral("id")));
        return ids;
    }
    // Keeps the order of the list, so comparing the result checks the order as well as the
    // members. The tasks must come from the store, because the id is dereferenced.
    std::vector<qint64> idsOf(const std::vector<Task> &list)
    {
        std::vector<qint64> ids;
        for (const Task &task : list)
            ids.push_back(*task.id());
        return ids;
    }
    // Fixes the expected exception type to StateError. Tests that expect ArgumentError or
    // FormatError call errorMessageOf directly.
    template <class Call>
    QString stateErrorOf(Call &&call)
    {
        return testing::errorMessageOf<StateError>(call);
    }

    // Declared before the repository because members are built in declaration order and the
    // repository's initializer takes db.database().
    testing::PlannerTestDatabase db;
    Instant now = Instant::local(2024, 3, 5, 14, 0);
    // The lambda captures the fixture and reads now at call time, so assigning to now affects the
    // next write without rebuilding the repository.
    SqliteTaskRepository tasks{db.database(), [this] { return now; }};
};

// A fractional sort key lets one row move without renumbering its siblings, which keeps the number
// of rows to synchronise at one.
TEST_F(TaskStoreTest, RootsGetSparseKeysAndASynchronisedMoveWritesOnlyTheMovedRow)
{
    const Task a = create(QStringLiteral("A"));
    const Task b = create(QStringLiteral("B"));
    const Task c = create(QStringLiteral("C"));
    EXPECT_EQ(a.sortOrder(), 1.0);
    EXPECT_EQ(b.sortOrder(), 2.0);
    EXPECT_EQ(c.sortOrder(), 3.0);

    // The account is bound after the three creates, so the outbox is expected to hold the
    // reorder's entry and nothing from the setup.
    db.bindAccount();
    // Takes whole rows, so a touched updated_at on A or B would fail the comparison just as a
    // changed sort key would.
    const auto unmoved = db.query(QStringLiteral("SELECT * FROM tasks WHERE id IN (?, ?) ORDER BY id"), {*a.id(), *b.id()});
    // C moves in front of A. Its new key is one below the first key, 1.0 - 1 = 0.0, and A and B
    // keep 1.0 and 2.0.
    tasks.reorderSiblings({*a.id(), *b.id(), *c.id()}, {*c.id(), *a.id(), *b.id()}, std::nullopt);
    EXPECT_EQ(sortOrderOf(*c.id()), 0.0);
    EXPECT_EQ(db.query(QStringLiteral("SELECT * FROM tasks WHERE id IN (?, ?) ORDER BY id"), {*a.id(), *b.id()}),
              unmoved);
    const auto outbox = db.query(QStringLiteral("SELECT entity_key FROM sync_outbox WHERE entity_type = 'tasks'"));
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox.front().text(QStringLiteral("entity_key")),
              db.value(QStringLiteral("SELECT sync_id FROM tasks WHERE id = ?"), {*c.id()}).toText());

    // C now lands between A at 1.0 and B at 2.0 and takes the midpoint, (1.0 + 2.0) / 2 = 1.5. The
    // first list must be the order stored now, which the previous move left as C, A, B.
    tasks.reorderSiblings({*c.id(), *a.id(), *b.id()}, {*a.id(), *c.id(), *b.id()}, std::nullopt);
    EXPECT_EQ(sortOrderOf(*c.id()), 1.5);
    EXPECT_EQ(idsOf(tasks.listWorkspace()), (std::vector<qint64>{*a.id(), *c.id(), *b.id()}));
}

TEST_F(TaskStoreTest, NewTasksGoToTheEndOfTheirSiblingsWhereArchivedOnesDoNotCount)
{
    const Task done = create(QStringLiteral("done"), {.status = TaskStatus::completed});
    const Task gone = create(QStringLiteral("gone"));
    tasks.archive(*gone.id());
    // The completed task at 1.0 counts, the archived one at 2.0 does not.
    EXPECT_EQ(create(QStringLiteral("next")).sortOrder(), 2.0);
    // Keys are counted within one parent. The roots already use 1.0 and 2.0, but this parent has
    // no children yet, so its first child starts at 1.0 again.
    const Task child = create(QStringLiteral("child"), {.parentId = *done.id()});
    EXPECT_EQ(child.sortOrder(), 1.0);
    // A key given by the caller is stored as it is, even though it places the task before the
    // existing roots.
    EXPECT_EQ(create(QStringLiteral("placed"), {.sortOrder = 0.25}).sortOrder(), 0.25);
}

TEST_F(TaskStoreTest, OnlyOneTaskCarriesTheCurrentFocus)
{
    const Task first = create(QStringLiteral("first"), {.isCurrentFocus = true});
    const Task second = create(QStringLiteral("second"), {.isCurrentFocus = true});
    // Creating a second focused task takes the mark away from the first one, so exactly one id
    // remains.
    EXPECT_EQ(focusIds(), std::vector<qint64>{*second.id()});
    EXPECT_EQ(tasks.currentFocus()->id(), second.id());

    tasks.setCurrentFocus(*first.id());
    EXPECT_EQ(focusIds(), std::vector<qint64>{*first.id()});
    EXPECT_EQ(idsOf(tasks.listWorkspace()).front(), *first.id());

    const Task completed = tasks.complete(*second.id());
    // The message covers both archived and completed tasks. The call has to throw before it takes
    // the mark from its present holder.
    EXPECT_EQ(stateErrorOf([&] { tasks.setCurrentFocus(*completed.id()); }),
              QStringLiteral("Arşivlenmiş veya tamamlanmış görevler güncel odak olamaz."));
    // Zero writes shows two things: setting the focus where it already is costs nothing, and the
    // refused call above left the mark on the first task.
    EXPECT_EQ(db.rowsWrittenBy([&] { tasks.setCurrentFocus(*first.id()); }), 0);
    tasks.setCurrentFocus(std::nullopt);
    EXPECT_TRUE(focusIds().empty());
    // Clearing is also free when no task carries the mark.
    EXPECT_EQ(db.rowsWrittenBy([&] { tasks.setCurrentFocus(std::nullopt); }), 0);
}

// A completed or archived task cannot hold the mark; asking for it must leave the mark
// where it is instead of clearing it everywhere.
TEST_F(TaskStoreTest, UpdateThatMarksACompletedTaskAsFocusKeepsTheFocusOfAnother)
{
    const Task focus = create(QStringLiteral("focus"), {.isCurrentFocus = true});
    const Task done = tasks.complete(*create(QStringLiteral("done")).id());
    // The second argument is the task as the editor read it. The edit differs from it in the title
    // and the focus flag.
    const Task stored = tasks.update(done.copyWith({.title = QStringLiteral("done, renamed"), .isCurrentFocus = true}), done);
    // An update drops the focus request without an error, while setCurrentFocus throws for the
    // same completed task.
    EXPECT_FALSE(stored.isCurrentFocus());
    EXPECT_EQ(focusIds(), std::vector<qint64>{*focus.id()});
}

TEST_F(TaskStoreTest, UpdateMovesUnderANewParentToTheEndAndSkipsIdenticalValues)
{
    const Task parent = create(QStringLiteral("parent"));
    create(QStringLiteral("existing child"), {.parentId = *parent.id()});
    const Task loose = create(QStringLiteral("loose"));
    const Task opened = *tasks.findById(*loose.id());
    // The edit is built from a copy of the opened task's fields, so the parent and the sort key
    // are its two differences from the base passed to update.
    TaskFields fields = opened.fields();
    fields.parentId = parent.id();
    // This key must be ignored. A change of parent appends the task to the new siblings: the
    // existing child holds 1.0, so the moved task gets 2.0 and not 42.0.
    fields.sortOrder = 42.0;
    // Moves the clock away from the creation time, so the updatedAt check below can tell a new
    // stamp from the old one.
    now = now.addSeconds(60);
    const Task moved = tasks.update(Task(fields), opened);
    EXPECT_EQ(moved.sortOrder(), 2.0);
    EXPECT_EQ(moved.updatedAt(), now);

    const Task stored = *tasks.findById(*loose.id());
    // The clock moves again before the empty edit. A needless write would carry a later stamp, so
    // both the row count and the returned updatedAt would reveal it.
    now = now.addSeconds(60);
    EXPECT_EQ(db.rowsWrittenBy([&] { EXPECT_EQ(tasks.update(stored, stored).updatedAt(), stored.updatedAt()); }), 0);
}

// Two windows on one file: the second saves an edit of the task as it read it before the first
// one wrote. What the second left alone keeps the first one's write; a field both changed, each
// to its own value, refuses the edit and leaves the row as it is.
TEST_F(TaskStoreTest, AnEditOfAStaleCopyWritesOnlyTheFieldsItChanged)
{
    const QString refusal = QStringLiteral("Görev başka yerde değişti. Güncel kaydı yeniden açın.");
    // Both change sets are applied to the same opened copy: elsewhere is saved first, then edit is
    // saved with the now stale copy as its base. refused says whether that second save must throw.
    struct Case {
        const char *name;
        TaskChanges elsewhere;
        TaskChanges edit;
        bool refused;
    };
    // A field conflicts when both sides changed it and the values differ. Two equal renames pass,
    // because the stored value is already the wanted one. In the last case the stored day went
    // from 6 to 9 March while the edit clears it, so it is refused. A nullptr in a change set
    // clears the field, while a field left out stays untouched.
    const Case cases[] = {
        {"renamed elsewhere, description here", {.title = QStringLiteral("Yeni ad")},
         {.description = QStringLiteral("Not")}, false},
        {"completed elsewhere, prioritised here", {.status = TaskStatus::completed}, {.isPrioritized = true}, false},
        {"planned elsewhere, due day cleared here", {.plannedDate = Instant::local(2024, 3, 9)}, {.dueDate = nullptr},
         false},
        {"the same rename in both", {.title = QStringLiteral("Aynı")}, {.title = QStringLiteral("Aynı")}, false},
        {"renamed in both", {.title = QStringLiteral("Birinci")}, {.title = QStringLiteral("İkinci")}, true},
        {"planned to two days", {.plannedDate = Instant::local(2024, 3, 9)}, {.plannedDate = nullptr}, true},
    };
    // Blanks updated_at before comparing, because the expected task is derived from the first save
    // while the second save may carry a stamp one minute later.
    const auto withoutStamp = [](const Task &task) {
        SqlRow row = task.toDatabaseMap();
        row.set(QStringLiteral("updated_at"), SqlValue());
        return row;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own task. Both dates are set, so that moving or clearing one is a
        // real change against the opened copy.
        const Task opened =
            create(QStringLiteral("Eski ad"), {.plannedDate = Instant::local(2024, 3, 6), .dueDate = Instant::local(2024, 3, 8)});
        now = now.addSeconds(60);
        const Task first = tasks.update(opened.copyWith(c.elsewhere), opened);
        now = now.addSeconds(60);
        if (c.refused) {
            EXPECT_EQ(stateErrorOf([&] { tasks.update(opened.copyWith(c.edit), opened); }), refusal);
            // Compares the complete row, updated_at included, so a refused edit may not even
            // refresh the timestamp.
            EXPECT_EQ(tasks.findById(*opened.id())->toDatabaseMap(), first.toDatabaseMap());
            continue;
        }
        const Task saved = tasks.update(opened.copyWith(c.edit), opened);
        // The right outcome is the first save with the edit laid over it. In the first case that
        // is the title from elsewhere, Yeni ad, together with the description Not from the edit.
        const Task expected = first.copyWith(c.edit);
        EXPECT_EQ(withoutStamp(saved), withoutStamp(expected));
        // Reads the row again, so the returned task and the stored one are both held to the same
        // expectation.
        EXPECT_EQ(withoutStamp(*tasks.findById(*opened.id())), withoutStamp(expected));
    }
}

TEST_F(TaskStoreTest, UpdateRefusesParentCyclesAndForeignRoutines)
{
    const Task root = create(QStringLiteral("root"));
    const Task child = create(QStringLiteral("child"), {.parentId = *root.id()});
    const Task grandchild = create(QStringLiteral("grandchild"), {.parentId = *child.id()});
    // Starts from the stored fields and changes just the parent, so a refusal can come only from
    // the parent check. The id is not looked up here, which lets a test name a parent that does
    // not exist.
    const auto withParent = [&](const Task &task, qint64 parentId) {
        TaskFields fields = tasks.findById(*task.id())->fields();
        fields.parentId = parentId;
        return Task(fields);
    };
    // The chain is root, child, grandchild. Hanging root under grandchild would close a loop in
    // which none of the three has a top, so the check must follow ancestors beyond the direct
    // parent.
    EXPECT_EQ(stateErrorOf([&] { tasks.update(withParent(root, *grandchild.id()), root); }),
              QStringLiteral("Görev kendi alt görevinin altına taşınamaz."));
    EXPECT_EQ(stateErrorOf([&] { tasks.update(withParent(root, *root.id()), root); }),
              QStringLiteral("Görev kendisinin alt görevi olamaz."));
    EXPECT_EQ(stateErrorOf([&] { tasks.update(withParent(root, 999), root); }), QStringLiteral("Üst görev bulunamadı."));
    // Creation applies the parent rules too: a task of routine 3 may not hang under root, which
    // belongs to no routine.
    EXPECT_EQ(stateErrorOf([&] {
                  create(QStringLiteral("routine child"),
                         {.parentId = *root.id(), .routineId = 3, .routineDate = Instant::local(2024, 3, 5)});
              }),
              QStringLiteral("Rutin görevi yalnızca aynı rutinin altında bulunabilir."));
    // Without an id there is no row to look for, so this counts as a wrong argument and not as a
    // state error.
    EXPECT_THROW(tasks.update(newTask(QStringLiteral("no id")), newTask(QStringLiteral("no id"))), ArgumentError);
}

// A write aimed at an id without a row must fail, never report success.
TEST_F(TaskStoreTest, WritesToAMissingTaskFailWithNotFound)
{
    const Task existing = create(QStringLiteral("existing"));
    // The ghost is a valid task in each field but its id, so the missing row is what makes the
    // update fail.
    TaskFields ghostFields = existing.fields();
    ghostFields.id = 404;
    const Task ghost(ghostFields);
    // The update passes the ghost as edit and as base, so there is no difference to write. It must
    // still fail instead of returning early as an unchanged edit. setAssignment likewise has no
    // category or platform to store.
    const std::pair<const char *, std::function<void()>> writes[] = {
        {"update", [&] { tasks.update(ghost, ghost); }},
        {"setAssignment", [&] { tasks.setAssignment(404, std::nullopt, std::nullopt); }},
        {"setPrioritized", [&] { tasks.setPrioritized(404, true); }},
        {"setCurrentFocus", [&] { tasks.setCurrentFocus(404); }},
        {"deferToEnd", [&] { tasks.deferToEnd(404); }},
        {"setStatus", [&] { tasks.setStatus(404, TaskStatus::planned); }},
        {"complete", [&] { tasks.complete(404); }},
        {"archive", [&] { tasks.archive(404); }},
    };
    for (const auto &[name, write] : writes) {
        SCOPED_TRACE(name);
        EXPECT_EQ(stateErrorOf(write), QStringLiteral("404 kimlikli görev bulunamadı."));
    }
    // A subtree that is already gone is left as asked.
    EXPECT_NO_THROW(tasks.archiveTree(404));
    EXPECT_NO_THROW(tasks.restoreTree(404));
    EXPECT_NO_THROW(tasks.deleteTree(404));
    // One row is left, so the failing writes did not insert the missing task and the tree calls
    // did not touch the existing one.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM tasks")), 1);
}

TEST_F(TaskStoreTest, AssignmentMovesTheWholeSubtreeAndChecksThePlatform)
{
    const qint64 category = db.insertCategory(QStringLiteral("Ev"));
    const Task root = create(QStringLiteral("root"));
    const Task child = create(QStringLiteral("child"), {.parentId = *root.id()});
    // Moves the clock, so the stamp checked below belongs to the assignment and not to the
    // creation.
    now = now.addSeconds(30);
    const Task assigned = tasks.setAssignment(*root.id(), category, std::nullopt);
    EXPECT_EQ(assigned.categoryId(), category);
    EXPECT_EQ(assigned.updatedAt(), now);
    EXPECT_EQ(tasks.findById(*child.id())->categoryId(), category);
    // The same assignment again writes nothing, neither for the root nor for its child.
    EXPECT_EQ(db.rowsWrittenBy([&] { tasks.setAssignment(*root.id(), category, std::nullopt); }), 0);

    // The category argument is empty here. Had the call cleared the category before checking
    // platform 77, the last check of this test would find the child without one.
    EXPECT_EQ(testing::errorMessageOf<ArgumentError>([&] { tasks.setAssignment(*root.id(), std::nullopt, 77); }),
              QStringLiteral("77 kimlikli platform bulunamadı."));
    EXPECT_THROW(tasks.setAssignment(*root.id(), category, 77), ArgumentError);
    EXPECT_EQ(tasks.findById(*child.id())->categoryId(), category);
}

TEST_F(TaskStoreTest, PrioritizedFlagIsWrittenOnlyWhenItChanges)
{
    const Task task = create(QStringLiteral("task"));
    EXPECT_TRUE(tasks.setPrioritized(*task.id(), true).isPrioritized());
    // The flag already holds the wanted value, so the row and its timestamp are left alone.
    EXPECT_EQ(db.rowsWrittenBy([&] { tasks.setPrioritized(*task.id(), true); }), 0);
    EXPECT_TRUE(tasks.findById(*task.id())->isPrioritized());
}

TEST_F(TaskStoreTest, DeferMovesTheTaskBehindItsSiblingsByOneRowWrite)
{
    const Task a = create(QStringLiteral("A"));
    const Task b = create(QStringLiteral("B"));
    const Task c = create(QStringLiteral("C"));
    // Just A's key changes. The last sibling holds 3.0, so A gets 4.0, while B and C stay at 2.0
    // and 3.0.
    EXPECT_EQ(db.rowsWrittenBy([&] { tasks.deferToEnd(*a.id()); }), 1);
    EXPECT_EQ(idsOf(tasks.listWorkspace()), (std::vector<qint64>{*b.id(), *c.id(), *a.id()}));
    EXPECT_EQ(sortOrderOf(*a.id()), 4.0);
    // A is already last. Without this check, repeated deferring would push its key up and cause a
    // write each time.
    EXPECT_EQ(db.rowsWrittenBy([&] { tasks.deferToEnd(*a.id()); }), 0);

    const Task routine = create(QStringLiteral("routine"), {.routineId = 1, .routineDate = Instant::local(2024, 3, 5)});
    EXPECT_EQ(stateErrorOf([&] { tasks.deferToEnd(*routine.id()); }), QStringLiteral("Rutin görevi ertelenemiyor."));
}

TEST_F(TaskStoreTest, ReorderChecksThePermutationThenTheExpectedOrder)
{
    const Task a = create(QStringLiteral("A"));
    const Task b = create(QStringLiteral("B"));
    const Task c = create(QStringLiteral("C"));
    const std::vector<qint64> stored{*a.id(), *b.id(), *c.id()};
    // The new order names two of the three siblings. Such a list is malformed whatever is stored,
    // hence ArgumentError.
    EXPECT_EQ(testing::errorMessageOf<ArgumentError>(
                  [&] { tasks.reorderSiblings(stored, {*c.id(), *a.id()}, std::nullopt); }),
              QStringLiteral("Görev sıralaması güncel görev listesiyle eşleşmiyor."));
    // The new order is a valid permutation, so only the first list can be at fault: it claims B,
    // A, C while A, B, C is stored. That means the caller acted on an outdated view, hence
    // StateError.
    EXPECT_EQ(stateErrorOf([&] {
                  tasks.reorderSiblings({*b.id(), *a.id(), *c.id()}, {*c.id(), *a.id(), *b.id()}, std::nullopt);
              }),
              QStringLiteral("Görev sırası bu sürükleme sırasında değişti; eski sıra yazılmadı."));
    // An unchanged order passes both checks and writes nothing.
    EXPECT_EQ(db.rowsWrittenBy([&] { tasks.reorderSiblings(stored, stored, std::nullopt); }), 0);
    EXPECT_EQ(idsOf(tasks.listWorkspace()), stored);
}

TEST_F(TaskStoreTest, ReadsListTreesAndRoutineTasksInManualOrder)
{
    // The keys are chosen so that the key alone decides the order of the tree: 0.5, 1.0, 2.0,
    // 10.0. The root comes last and the deepest task first, so callers must not expect parents
    // before children.
    const Task root = create(QStringLiteral("root"), {.sortOrder = 10.0});
    const Task second = create(QStringLiteral("second"), {.sortOrder = 2.0, .parentId = *root.id()});
    const Task first = create(QStringLiteral("first"), {.sortOrder = 1.0, .parentId = *root.id()});
    const Task deep = create(QStringLiteral("deep"), {.sortOrder = 0.5, .parentId = *first.id()});
    // Routine 2 is created before routine 1, so plain creation order would give the opposite of
    // the list expected below.
    const Task routineB = create(QStringLiteral("rb"), {.routineId = 2, .routineDate = Instant::local(2024, 3, 5)});
    const Task routineA = create(QStringLiteral("ra"), {.routineId = 1, .routineDate = Instant::local(2024, 3, 5)});
    EXPECT_EQ(idsOf(tasks.listTree(*root.id())), (std::vector<qint64>{*deep.id(), *first.id(), *second.id(), *root.id()}));
    EXPECT_TRUE(tasks.listTree(999).empty());
    EXPECT_EQ(idsOf(tasks.listRoutineTasks()), (std::vector<qint64>{*routineA.id(), *routineB.id()}));
    // Six tasks exist. The workspace holds the four of the tree and leaves out the two routine
    // tasks.
    EXPECT_EQ(tasks.listWorkspace().size(), 4u);
}

// The workspace decodes its rows in place, one read by id from a row it has copied out: both
// must give every field alike, and the value the stored form means, from each form the file
// may hold a value in. The suite runs under two zones, so the zone-less forms are read in both.
TEST_F(TaskStoreTest, WorkspaceRowsReadAsTheReadByIdReadsThem)
{
    // The column list and the values are spliced into an INSERT as SQL text, so the database holds
    // exactly these forms and not what the repository would write. The expected ids 1 to 3 rely on
    // an empty table and on this insertion order.
    struct StoredTask {
        const char *columns;
        const char *values;
        TaskFields expected;
    };
    // The time is local because the first row stores its updated_at without a zone. A text ending
    // in Z is read as UTC instead.
    const Instant created = Instant::local(2024, 3, 1, 9);
    // Some values differ from their text: is_meaningful 2 reads as false, 09:15 at +02:00 becomes
    // 07:15 UTC, and month 13 of 2024 rolls over to 1 January 2025. The second row names the first
    // as its parent, so the order of the rows matters.
    const StoredTask stored[] = {
        // The written forms, every optional column NULL (the store gives every row a sync id).
        {"title, created_at, updated_at, sync_id",
         "'Sade', '2024-03-01T08:00:00.000Z', '2024-03-01T09:00:00.000', 'sync-1'",
         {.id = 1, .syncId = u"sync-1"_s, .title = u"Sade"_s, .createdAt = Instant::utc(2024, 3, 1, 8), .updatedAt = created,
          .isMeaningful = true, .sortOrder = 0.0}},
        // Every column set: microseconds in both kinds, texts beyond ASCII, a flag that is not 1.
        {"title, description, status, priority, estimated_minutes, created_at, updated_at, completed_at, "
         "planned_date, is_meaningful, is_current_focus, is_prioritized, sort_order, parent_id, category_id, "
         "due_date, recurrence_series_id, recurrence_occurrence_date, sync_id",
         "'İstanbul’da çay ☕', 'Açıklama 😀', 'completed', 3, 45, '2024-03-01T09:00:00.123456', "
         "'2024-03-02T10:00:00.000123Z', '2024-03-03T11:30:00.000Z', '2024-03-10', 2, 1, 1, 7, 1, 4, "
         "'2024-03-12', 5, '2024-03-11', 'sync-2'",
         {.id = 2, .syncId = u"sync-2"_s, .title = u"İstanbul’da çay ☕"_s, .description = u"Açıklama 😀"_s,
          .status = TaskStatus::completed, .priority = 3, .estimatedMinutes = 45,
          .createdAt = Instant::local(2024, 3, 1, 9, 0, 0, 123, 456), .updatedAt = Instant::utc(2024, 3, 2, 10, 0, 0, 0, 123),
          .completedAt = Instant::utc(2024, 3, 3, 11, 30), .plannedDate = Instant::local(2024, 3, 10),
          .isMeaningful = false, .sortOrder = 7.0, .isCurrentFocus = true, .isPrioritized = true, .parentId = 1,
          .categoryId = 4, .dueDate = Instant::local(2024, 3, 12), .recurrenceSeriesId = 5,
          .recurrenceOccurrenceDate = Instant::local(2024, 3, 11)}},
        // What only the lenient readers take: no seconds, an offset, the compact form, short and
        // rolling days, a fraction in the real column.
        {"title, status, created_at, updated_at, completed_at, planned_date, due_date, sort_order, platform_id, "
         "sync_id",
         "'Gevşek', 'planned', '2024-03-01 09:15', '2024-03-01T09:15:00+02:00', '20240301T0915Z', '2024-3-5', "
         "'2024-13-01', 2.5, 6, 'sync-3'",
         {.id = 3, .syncId = u"sync-3"_s, .title = u"Gevşek"_s, .status = TaskStatus::planned, .createdAt = Instant::local(2024, 3, 1, 9, 15),
          .updatedAt = Instant::utc(2024, 3, 1, 7, 15), .completedAt = Instant::utc(2024, 3, 1, 9, 15),
          .plannedDate = Instant::local(2024, 3, 5), .isMeaningful = true, .sortOrder = 2.5,
          .platformId = 6, .dueDate = Instant::local(2025, 1, 1)}},
    };
    // Series 5 is inserted first because the second task row refers to it.
    db.execute(QStringLiteral("INSERT INTO task_recurrence_series (id, title, frequency, start_date, "
                              "current_occurrence_date, created_at, updated_at) VALUES (5, 's', 'daily', "
                              "'2024-03-01', '2024-03-11', '2024-03-01T00:00:00.000Z', '2024-03-01T00:00:00.000Z')"));
    for (const StoredTask &task : stored)
        db.execute(QStringLiteral("INSERT INTO tasks (%1) VALUES (%2)")
                       .arg(QString::fromUtf8(task.columns), QString::fromUtf8(task.values)));

    // Keyed by id, because the order of the workspace is of no interest in this comparison.
    std::map<qint64, TaskFields> listed;
    for (const Task &task : tasks.listWorkspace())
        listed.emplace(*task.id(), task.fields());
    // Stops the test when a row is missing, before at() could throw for its id.
    ASSERT_EQ(listed.size(), std::size(stored));
    for (const StoredTask &task : stored) {
        SCOPED_TRACE(task.values);
        EXPECT_EQ(listed.at(*task.expected.id), task.expected);
        EXPECT_EQ(tasks.findById(*task.expected.id)->fields(), task.expected);
    }
}

// A stored instant no reader takes fails both reads alike, naming the text as it is stored.
TEST_F(TaskStoreTest, AnUnreadableInstantFailsTheWorkspaceAsTheReadByIdFails)
{
    db.execute(QStringLiteral("INSERT INTO tasks (title, created_at, updated_at) VALUES ('A', 'dün 09:00', "
                              "'2024-03-01T09:00:00.000')"));
    const QString expected = u"Invalid date format: dün 09:00"_s;
    // One unreadable row fails the whole listing. It is not skipped, which would hide a task from
    // the user.
    EXPECT_EQ(testing::errorMessageOf<FormatError>([&] { tasks.listWorkspace(); }), expected);
    EXPECT_EQ(testing::errorMessageOf<FormatError>([&] { tasks.findById(1); }), expected);
}

} // namespace
} // namespace orvel
