#include "data/planner_test_database.h"
#include "data/repositories/sqlite_task_repository.h"

#include "domain/services/task_tree.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using testing::newTask;

class TaskStoreTest : public ::testing::Test {
protected:
    Task create(const QString &title, TaskFields fields = {}) { return tasks.create(newTask(title, std::move(fields))); }
    double sortOrderOf(qint64 id)
    {
        return db.value(QStringLiteral("SELECT sort_order FROM tasks WHERE id = ?"), {id}).toReal();
    }
    std::vector<qint64> focusIds()
    {
        std::vector<qint64> ids;
        for (const SqlRow &row : db.query(QStringLiteral("SELECT id FROM tasks WHERE is_current_focus = 1")))
            ids.push_back(row.integer(QStringLiteral("id")));
        return ids;
    }
    std::vector<qint64> idsOf(const std::vector<Task> &list)
    {
        std::vector<qint64> ids;
        for (const Task &task : list)
            ids.push_back(*task.id());
        return ids;
    }
    template <class Call>
    QString stateErrorOf(Call &&call)
    {
        return testing::errorMessageOf<StateError>(call);
    }

    testing::PlannerTestDatabase db;
    Instant now = Instant::local(2024, 3, 5, 14, 0);
    SqliteTaskRepository tasks{db.database(), [this] { return now; }};
};

TEST_F(TaskStoreTest, RootsGetSparseKeysAndASynchronisedMoveWritesOnlyTheMovedRow)
{
    const Task a = create(QStringLiteral("A"));
    const Task b = create(QStringLiteral("B"));
    const Task c = create(QStringLiteral("C"));
    EXPECT_EQ(a.sortOrder(), 1.0);
    EXPECT_EQ(b.sortOrder(), 2.0);
    EXPECT_EQ(c.sortOrder(), 3.0);

    db.bindAccount();
    const auto unmoved = db.query(QStringLiteral("SELECT * FROM tasks WHERE id IN (?, ?) ORDER BY id"), {*a.id(), *b.id()});
    tasks.reorderSiblings({*a.id(), *b.id(), *c.id()}, {*c.id(), *a.id(), *b.id()}, std::nullopt);
    EXPECT_EQ(sortOrderOf(*c.id()), 0.0);
    EXPECT_EQ(db.query(QStringLiteral("SELECT * FROM tasks WHERE id IN (?, ?) ORDER BY id"), {*a.id(), *b.id()}),
              unmoved);
    const auto outbox = db.query(QStringLiteral("SELECT entity_key FROM sync_outbox WHERE entity_type = 'tasks'"));
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox.front().text(QStringLiteral("entity_key")),
              db.value(QStringLiteral("SELECT sync_id FROM tasks WHERE id = ?"), {*c.id()}).toText());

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
    const Task child = create(QStringLiteral("child"), {.parentId = *done.id()});
    EXPECT_EQ(child.sortOrder(), 1.0);
    EXPECT_EQ(create(QStringLiteral("placed"), {.sortOrder = 0.25}).sortOrder(), 0.25);
}

TEST_F(TaskStoreTest, OnlyOneTaskCarriesTheCurrentFocus)
{
    const Task first = create(QStringLiteral("first"), {.isCurrentFocus = true});
    const Task second = create(QStringLiteral("second"), {.isCurrentFocus = true});
    EXPECT_EQ(focusIds(), std::vector<qint64>{*second.id()});
    EXPECT_EQ(tasks.currentFocus()->id(), second.id());

    tasks.setCurrentFocus(*first.id());
    EXPECT_EQ(focusIds(), std::vector<qint64>{*first.id()});
    EXPECT_EQ(idsOf(tasks.listWorkspace()).front(), *first.id());

    const Task completed = tasks.complete(*second.id());
    EXPECT_EQ(stateErrorOf([&] { tasks.setCurrentFocus(*completed.id()); }),
              QStringLiteral("Arşivlenmiş veya tamamlanmış görevler güncel odak olamaz."));
    EXPECT_EQ(db.rowsWrittenBy([&] { tasks.setCurrentFocus(*first.id()); }), 0);
    tasks.setCurrentFocus(std::nullopt);
    EXPECT_TRUE(focusIds().empty());
    EXPECT_EQ(db.rowsWrittenBy([&] { tasks.setCurrentFocus(std::nullopt); }), 0);
}

// A completed or archived task cannot hold the mark; asking for it must leave the mark
// where it is instead of clearing it everywhere.
TEST_F(TaskStoreTest, UpdateThatMarksACompletedTaskAsFocusKeepsTheFocusOfAnother)
{
    const Task focus = create(QStringLiteral("focus"), {.isCurrentFocus = true});
    const Task done = tasks.complete(*create(QStringLiteral("done")).id());
    const Task stored = tasks.update(done.copyWith({.title = QStringLiteral("done, renamed"), .isCurrentFocus = true}), done);
    EXPECT_FALSE(stored.isCurrentFocus());
    EXPECT_EQ(focusIds(), std::vector<qint64>{*focus.id()});
}

TEST_F(TaskStoreTest, UpdateMovesUnderANewParentToTheEndAndSkipsIdenticalValues)
{
    const Task parent = create(QStringLiteral("parent"));
    create(QStringLiteral("existing child"), {.parentId = *parent.id()});
    const Task loose = create(QStringLiteral("loose"));
    const Task opened = *tasks.findById(*loose.id());
    TaskFields fields = opened.fields();
    fields.parentId = parent.id();
    fields.sortOrder = 42.0;
    now = now.addSeconds(60);
    const Task moved = tasks.update(Task(fields), opened);
    EXPECT_EQ(moved.sortOrder(), 2.0);
    EXPECT_EQ(moved.updatedAt(), now);

    const Task stored = *tasks.findById(*loose.id());
    now = now.addSeconds(60);
    EXPECT_EQ(db.rowsWrittenBy([&] { EXPECT_EQ(tasks.update(stored, stored).updatedAt(), stored.updatedAt()); }), 0);
}

// Two windows on one file: the second saves an edit of the task as it read it before the first
// one wrote. What the second left alone keeps the first one's write; a field both changed, each
// to its own value, refuses the edit and leaves the row as it is.
TEST_F(TaskStoreTest, AnEditOfAStaleCopyWritesOnlyTheFieldsItChanged)
{
    const QString refusal = QStringLiteral("Görev başka yerde değişti. Güncel kaydı yeniden açın.");
    struct Case {
        const char *name;
        TaskChanges elsewhere;
        TaskChanges edit;
        bool refused;
    };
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
    const auto withoutStamp = [](const Task &task) {
        SqlRow row = task.toDatabaseMap();
        row.set(QStringLiteral("updated_at"), SqlValue());
        return row;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Task opened =
            create(QStringLiteral("Eski ad"), {.plannedDate = Instant::local(2024, 3, 6), .dueDate = Instant::local(2024, 3, 8)});
        now = now.addSeconds(60);
        const Task first = tasks.update(opened.copyWith(c.elsewhere), opened);
        now = now.addSeconds(60);
        if (c.refused) {
            EXPECT_EQ(stateErrorOf([&] { tasks.update(opened.copyWith(c.edit), opened); }), refusal);
            EXPECT_EQ(tasks.findById(*opened.id())->toDatabaseMap(), first.toDatabaseMap());
            continue;
        }
        const Task saved = tasks.update(opened.copyWith(c.edit), opened);
        const Task expected = first.copyWith(c.edit);
        EXPECT_EQ(withoutStamp(saved), withoutStamp(expected));
        EXPECT_EQ(withoutStamp(*tasks.findById(*opened.id())), withoutStamp(expected));
    }
}

TEST_F(TaskStoreTest, UpdateRefusesParentCyclesAndForeignRoutines)
{
    const Task root = create(QStringLiteral("root"));
    const Task child = create(QStringLiteral("child"), {.parentId = *root.id()});
    const Task grandchild = create(QStringLiteral("grandchild"), {.parentId = *child.id()});
    const auto withParent = [&](const Task &task, qint64 parentId) {
        TaskFields fields = tasks.findById(*task.id())->fields();
        fields.parentId = parentId;
        return Task(fields);
    };
    EXPECT_EQ(stateErrorOf([&] { tasks.update(withParent(root, *grandchild.id()), root); }),
              QStringLiteral("Görev kendi alt görevinin altına taşınamaz."));
    EXPECT_EQ(stateErrorOf([&] { tasks.update(withParent(root, *root.id()), root); }),
              QStringLiteral("Görev kendisinin alt görevi olamaz."));
    EXPECT_EQ(stateErrorOf([&] { tasks.update(withParent(root, 999), root); }), QStringLiteral("Üst görev bulunamadı."));
    EXPECT_EQ(stateErrorOf([&] {
                  create(QStringLiteral("routine child"),
                         {.parentId = *root.id(), .routineId = 3, .routineDate = Instant::local(2024, 3, 5)});
              }),
              QStringLiteral("Rutin görevi yalnızca aynı rutinin altında bulunabilir."));
    EXPECT_THROW(tasks.update(newTask(QStringLiteral("no id")), newTask(QStringLiteral("no id"))), ArgumentError);
}

// A write aimed at an id without a row must fail, never report success.
TEST_F(TaskStoreTest, WritesToAMissingTaskFailWithNotFound)
{
    const Task existing = create(QStringLiteral("existing"));
    TaskFields ghostFields = existing.fields();
    ghostFields.id = 404;
    const Task ghost(ghostFields);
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
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM tasks")), 1);
}

TEST_F(TaskStoreTest, AssignmentMovesTheWholeSubtreeAndChecksThePlatform)
{
    const qint64 category = db.insertCategory(QStringLiteral("Ev"));
    const Task root = create(QStringLiteral("root"));
    const Task child = create(QStringLiteral("child"), {.parentId = *root.id()});
    now = now.addSeconds(30);
    const Task assigned = tasks.setAssignment(*root.id(), category, std::nullopt);
    EXPECT_EQ(assigned.categoryId(), category);
    EXPECT_EQ(assigned.updatedAt(), now);
    EXPECT_EQ(tasks.findById(*child.id())->categoryId(), category);
    EXPECT_EQ(db.rowsWrittenBy([&] { tasks.setAssignment(*root.id(), category, std::nullopt); }), 0);

    EXPECT_EQ(testing::errorMessageOf<ArgumentError>([&] { tasks.setAssignment(*root.id(), std::nullopt, 77); }),
              QStringLiteral("77 kimlikli platform bulunamadı."));
    EXPECT_THROW(tasks.setAssignment(*root.id(), category, 77), ArgumentError);
    EXPECT_EQ(tasks.findById(*child.id())->categoryId(), category);
}

TEST_F(TaskStoreTest, PrioritizedFlagIsWrittenOnlyWhenItChanges)
{
    const Task task = create(QStringLiteral("task"));
    EXPECT_TRUE(tasks.setPrioritized(*task.id(), true).isPrioritized());
    EXPECT_EQ(db.rowsWrittenBy([&] { tasks.setPrioritized(*task.id(), true); }), 0);
    EXPECT_TRUE(tasks.findById(*task.id())->isPrioritized());
}

TEST_F(TaskStoreTest, DeferMovesTheTaskBehindItsSiblingsByOneRowWrite)
{
    const Task a = create(QStringLiteral("A"));
    const Task b = create(QStringLiteral("B"));
    const Task c = create(QStringLiteral("C"));
    EXPECT_EQ(db.rowsWrittenBy([&] { tasks.deferToEnd(*a.id()); }), 1);
    EXPECT_EQ(idsOf(tasks.listWorkspace()), (std::vector<qint64>{*b.id(), *c.id(), *a.id()}));
    EXPECT_EQ(sortOrderOf(*a.id()), 4.0);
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
    EXPECT_EQ(testing::errorMessageOf<ArgumentError>(
                  [&] { tasks.reorderSiblings(stored, {*c.id(), *a.id()}, std::nullopt); }),
              QStringLiteral("Görev sıralaması güncel görev listesiyle eşleşmiyor."));
    EXPECT_EQ(stateErrorOf([&] {
                  tasks.reorderSiblings({*b.id(), *a.id(), *c.id()}, {*c.id(), *a.id(), *b.id()}, std::nullopt);
              }),
              QStringLiteral("Görev sırası bu sürükleme sırasında değişti; eski sıra yazılmadı."));
    EXPECT_EQ(db.rowsWrittenBy([&] { tasks.reorderSiblings(stored, stored, std::nullopt); }), 0);
    EXPECT_EQ(idsOf(tasks.listWorkspace()), stored);
}

TEST_F(TaskStoreTest, ReadsListTreesAndRoutineTasksInManualOrder)
{
    const Task root = create(QStringLiteral("root"), {.sortOrder = 10.0});
    const Task second = create(QStringLiteral("second"), {.sortOrder = 2.0, .parentId = *root.id()});
    const Task first = create(QStringLiteral("first"), {.sortOrder = 1.0, .parentId = *root.id()});
    const Task deep = create(QStringLiteral("deep"), {.sortOrder = 0.5, .parentId = *first.id()});
    const Task routineB = create(QStringLiteral("rb"), {.routineId = 2, .routineDate = Instant::local(2024, 3, 5)});
    const Task routineA = create(QStringLiteral("ra"), {.routineId = 1, .routineDate = Instant::local(2024, 3, 5)});
    EXPECT_EQ(idsOf(tasks.listTree(*root.id())), (std::vector<qint64>{*deep.id(), *first.id(), *second.id(), *root.id()}));
    EXPECT_TRUE(tasks.listTree(999).empty());
    EXPECT_EQ(idsOf(tasks.listRoutineTasks()), (std::vector<qint64>{*routineA.id(), *routineB.id()}));
    EXPECT_EQ(tasks.listWorkspace().size(), 4u);
}

} // namespace
} // namespace orvel
