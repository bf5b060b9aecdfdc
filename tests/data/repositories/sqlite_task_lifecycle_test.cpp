/*
 * Follows tasks through completion, archiving, restoring and purging, and checks what each step
 * leaves in the day records and the streak. Completing or reopening a task makes the task
 * repository recount the day concerned, and the daily record repository reads its streak from the
 * same tables. Both take the time from one clock, which tests move forward to place completions on
 * chosen days. Where the repository would refuse or normalise a state, the tests write it with
 * plain SQL before calling the method they examine.
 */
#include "data/planner_test_database.h"
#include "data/repositories/daily_record_upkeep.h"
#include "data/repositories/sqlite_daily_record_repository.h"
#include "data/repositories/sqlite_task_repository.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

using testing::newTask;

// The database must be declared before the repositories built on it. Their clocks read now at each
// call, so one assignment shifts the day for both completions and the streak.
class TaskLifecycleTest : public ::testing::Test {
protected:
    Task create(const QString &title, TaskFields fields = {}) { return tasks.create(newTask(title, std::move(fields))); }

    using Record = testing::PlannerTestDatabase::DayRecord;

    // Reads the stored text itself, so a status is checked as written and not as the repository
    // interprets it.
    QString statusOf(qint64 id)
    {
        return db.value(QStringLiteral("SELECT status FROM tasks WHERE id = ?"), {id}).toText();
    }

    testing::PlannerTestDatabase db;
    Instant now = Instant::local(2024, 3, 5, 14, 0);
    SqliteTaskRepository tasks{db.database(), [this] { return now; }};
    SqliteDailyRecordRepository days{db.database(), [this] { return now; }};
};

TEST_F(TaskLifecycleTest, CompletingAndReopeningKeepTheDayRecord)
{
    const Task meaningful = create(QStringLiteral("meaningful"), {.isMeaningful = true, .isCurrentFocus = true});
    // Completion also takes the current focus away from the task, which the creation above has set
    // for this purpose.
    const Task completed = tasks.complete(*meaningful.id());
    EXPECT_EQ(completed.status(), TaskStatus::completed);
    EXPECT_EQ(completed.completedAt(), now);
    EXPECT_FALSE(completed.isCurrentFocus());
    EXPECT_EQ(db.dayRecord(QStringLiteral("2024-03-05")), (Record{1, 0, 1}));
    EXPECT_EQ(days.streakStats(), (StreakStats{1, 1}));

    // Leaving the completed status erases the completion time, and the day loses the flags that
    // rested on it.
    const Task reopened = tasks.setStatus(*meaningful.id(), TaskStatus::active);
    EXPECT_FALSE(reopened.completedAt());
    EXPECT_EQ(db.dayRecord(QStringLiteral("2024-03-05")), (Record{0, 0, 0}));
    EXPECT_EQ(days.streakStats(), (StreakStats{0, 0}));
}

TEST_F(TaskLifecycleTest, DayFlagsFollowTheMeaningfulCompletionsOfTheDay)
{
    const Task plain = create(QStringLiteral("plain"), {.isMeaningful = false});
    tasks.complete(*plain.id());
    // A completed task that is not meaningful sets neither flag.
    EXPECT_EQ(db.dayRecord(QStringLiteral("2024-03-05")), (Record{0, 0, 0}));

    const Task one = create(QStringLiteral("one"), {.isMeaningful = true});
    const Task two = create(QStringLiteral("two"), {.isMeaningful = true});
    tasks.complete(*one.id());
    tasks.complete(*two.id());
    // Sets a value that no completion produces, so the checks below can show that a recount
    // rewrites the flags and leaves focus_minutes at 25.
    db.execute(QStringLiteral("UPDATE daily_records SET focus_minutes = 25"));
    const Task later = create(QStringLiteral("later"), {.isMeaningful = false});
    tasks.complete(*later.id()); // a plain completion keeps the flags set
    EXPECT_EQ(db.dayRecord(QStringLiteral("2024-03-05")), (Record{1, 25, 1}));

    // The other meaningful task is still completed, so the day keeps its flags; they drop only
    // when that one is reopened too.
    tasks.setStatus(*one.id(), TaskStatus::planned);
    EXPECT_EQ(db.dayRecord(QStringLiteral("2024-03-05")), (Record{1, 25, 1}));
    tasks.setStatus(*two.id(), TaskStatus::active);
    EXPECT_EQ(db.dayRecord(QStringLiteral("2024-03-05")), (Record{0, 25, 0}));
}

// Completing an already completed task moves its completion to the new day; the day it
// leaves must lose its mark, or the streak counts a day without a completion.
TEST_F(TaskLifecycleTest, CompletingAgainRecountsTheDayTheCompletionLeft)
{
    const Task task = create(QStringLiteral("task"), {.isMeaningful = true});
    tasks.complete(*task.id());
    now = Instant::local(2024, 3, 7, 9, 0);
    // Two days need a recount here: the 7th gains the completion, and the 5th would otherwise keep
    // its flags with nothing completed on it.
    tasks.complete(*task.id());
    EXPECT_EQ(db.dayRecord(QStringLiteral("2024-03-05")), (Record{0, 0, 0}));
    EXPECT_EQ(db.dayRecord(QStringLiteral("2024-03-07")), (Record{1, 0, 1}));
    EXPECT_EQ(days.streakStats(), (StreakStats{1, 1}));
}

// The recount reads the completions whose stored text could fall on the local day: zone
// texts of the day before and the day after count when they are that day here (the zones the
// tests run under are an hour to three hours east of UTC), and texts a day away never do.
TEST_F(TaskLifecycleTest, TheDayRecountReadsEveryStoredTextOfTheLocalDay)
{
    // completedAt is put into the row as it stands. A text without a zone means local time, and
    // one with Z or an offset must be converted before its day is known.
    struct Case {
        const char *completedAt;
        bool countsForTheDay;
    };
    // The date at the front of the text does not decide. In a zone three hours east, 20:00 at
    // -05:00 on the 4th is 04:00 on the 5th and counts, while 23:30Z on the 5th is 02:30 on the
    // 6th and does not.
    const Case cases[] = {
        {"2024-03-05T08:00:00.000", true},
        {"2024-03-04T20:00:00.000-05:00", true}, // 01:00 UTC on the day
        {"2024-03-06T01:00:00.000+05:00", true}, // 20:00 UTC on the day
        {"2024-03-04T23:59:00.000", false},
        {"2024-03-06T00:01:00.000", false},
        {"2024-03-04T12:00:00.000Z", false},
        {"2024-03-05T23:30:00.000Z", false}, // already the next day in both zones
        {"2024-03-03T23:00:00.000-05:00", false},
    };
    const Task task = create(QStringLiteral("task"), {.isMeaningful = true});
    tasks.complete(*task.id());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.completedAt);
        // Written with SQL because complete() would stamp the time of the clock instead of the
        // text under test.
        db.execute(QStringLiteral("UPDATE tasks SET completed_at = ? WHERE id = ?"),
                   {QString::fromLatin1(c.completedAt), *task.id()});
        // Changing the row by hand triggers no recount, so it is called directly, inside an
        // exclusive transaction. Noon merely names the day to recount.
        db.database().exclusive([](SqlConnection &connection) {
            recomputeDailyRecord(connection, Instant::local(2024, 3, 5, 12, 0));
        });
        // Both flags must match the case. The same record is reused, so a recount has to clear
        // flags left by an earlier case as well as set them.
        const int flag = c.countsForTheDay ? 1 : 0;
        EXPECT_EQ(db.dayRecord(QStringLiteral("2024-03-05")), (Record{flag, 0, flag}));
    }
}

TEST_F(TaskLifecycleTest, ThreeConsecutiveQualifiedDaysMakeAStreakOfThree)
{
    for (int day = 3; day <= 5; ++day) {
        // Each task is created and completed on its own day. The clock ends on the 5th, the last
        // of the three, and the streak is asked for from there.
        now = Instant::local(2024, 3, day, 20, 0);
        tasks.complete(*create(QStringLiteral("day %1").arg(day), {.isMeaningful = true}).id());
    }
    EXPECT_EQ(days.streakStats(), (StreakStats{3, 3}));
}

TEST_F(TaskLifecycleTest, ArchiveAndRestoreRememberTheStatus)
{
    const Task planned = create(QStringLiteral("planned"), {.status = TaskStatus::planned, .isCurrentFocus = true});
    const Task child = create(QStringLiteral("child"), {.parentId = *planned.id()});
    // Archiving drops the current focus and has to remember "planned", since the restore below
    // brings that status back.
    const Task archived = tasks.archive(*planned.id());
    EXPECT_EQ(archived.status(), TaskStatus::archived);
    EXPECT_FALSE(archived.isCurrentFocus());
    EXPECT_EQ(statusOf(*child.id()), QStringLiteral("active")); // archive moves only the task itself

    // The root is archived already when its tree follows. Its remembered status must stay
    // "planned" and not be overwritten with "archived", or the restore could not return it.
    tasks.archiveTree(*planned.id());
    EXPECT_EQ(statusOf(*child.id()), QStringLiteral("archived"));
    const Task odd = create(QStringLiteral("odd"));
    // Plants a remembered status that names no known one; restoring then falls back to active.
    db.execute(QStringLiteral("UPDATE tasks SET status = 'archived', status_before_archive = 'weird' WHERE id = ?"),
               {*odd.id()});
    tasks.restoreTree(*planned.id());
    tasks.restoreTree(*odd.id());
    EXPECT_EQ(statusOf(*planned.id()), QStringLiteral("planned"));
    EXPECT_EQ(statusOf(*child.id()), QStringLiteral("active"));
    EXPECT_EQ(statusOf(*odd.id()), QStringLiteral("active"));
    // A restore also clears the remembered status, so no old value is left for the next archive.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM tasks WHERE status_before_archive IS NOT NULL")), 0);
}

// A write is refused only if it would change the task being timed, directly or as part of a tree;
// writes to its parent alone or to other tasks go through.
TEST_F(TaskLifecycleTest, TheRunningTimerGuardsExactlyTheWritesThatTouchItsTask)
{
    const Task parent = create(QStringLiteral("parent"));
    const Task target = create(QStringLiteral("target"), {.parentId = *parent.id()});
    const Task other = create(QStringLiteral("other"));
    db.startTimerOn(QStringLiteral("task"), *target.id());
    const QString refused =
        QStringLiteral("Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun.");
    // Name, write and whether it must be refused. All entries run in this order on one database:
    // the fifth archives the parent, so emptyTrash later has a task to purge while the target,
    // still open, is not among them.
    const std::tuple<const char *, std::function<void()>, bool> writes[] = {
        {"update of the target", [&] { tasks.update(target.copyWith({.title = QStringLiteral("x")}), target); }, true},
        {"status of the target", [&] { tasks.setStatus(*target.id(), TaskStatus::planned); }, true},
        {"completion of the target", [&] { tasks.complete(*target.id()); }, true},
        {"archive of the target", [&] { tasks.archive(*target.id()); }, true},
        {"archive of the parent alone", [&] { tasks.archive(*parent.id()); }, false},
        {"archive of the parent's tree", [&] { tasks.archiveTree(*parent.id()); }, true},
        {"delete of the parent's tree", [&] { tasks.deleteTree(*parent.id()); }, true},
        {"empty trash, the target not archived", [&] { tasks.emptyTrash(); }, false},
        {"completion of another task", [&] { tasks.complete(*other.id()); }, false},
        {"prioritising the target", [&] { tasks.setPrioritized(*target.id(), true); }, false},
    };
    for (const auto &[name, write, guarded] : writes) {
        SCOPED_TRACE(name);
        if (guarded) {
            // Compares the full text, so a StateError raised for some other reason does not pass.
            EXPECT_EQ(testing::errorMessageOf<StateError>(write), refused);
        } else {
            EXPECT_NO_THROW(write());
        }
    }
    // None of the refused writes left a trace in the status.
    EXPECT_EQ(statusOf(*target.id()), QStringLiteral("active"));
    // Set with SQL because archive() would be refused. Now the timed task itself lies in the
    // trash, so emptying it must fail where it succeeded before.
    db.execute(QStringLiteral("UPDATE tasks SET status = 'archived' WHERE id = ?"), {*target.id()});
    EXPECT_THROW(tasks.emptyTrash(), StateError);
}

TEST_F(TaskLifecycleTest, TrashPagesCountRootsAndKeepEachRootWithItsArchivedDescendants)
{
    for (int i = 0; i < 51; ++i) {
        // One second between the changes gives each root its own time, which makes the
        // newest-first order definite.
        now = now.addSeconds(1);
        tasks.archive(*create(QStringLiteral("root %1").arg(i)).id());
    }
    EXPECT_EQ(tasks.countArchived(), 51);
    // With 51 roots and pages of 50, the first page has more after it and the second holds just
    // one.
    EXPECT_TRUE(tasks.listArchivedPage(50, 0).hasMore);
    const ArchivedTaskPage last = tasks.listArchivedPage(50, 50);
    EXPECT_FALSE(last.hasMore);
    ASSERT_EQ(last.tasks.size(), 1u);
    EXPECT_EQ(last.tasks.front().title(), QStringLiteral("root 0")); // the oldest change comes last

    db.execute(QStringLiteral("DELETE FROM tasks"));
    const Task shown = create(QStringLiteral("shown parent"));
    // Its parent stays open, so once archived it counts as a root of the trash.
    const Task lone = create(QStringLiteral("archived child of a shown parent"), {.parentId = *shown.id()});
    now = now.addSeconds(10);
    // The root's sort order of 1.5 lies between those of its children, which shows where it lands
    // within its own group.
    const Task tree = create(QStringLiteral("tree"), {.sortOrder = 1.5});
    create(QStringLiteral("second"), {.sortOrder = 2.0, .parentId = *tree.id()});
    create(QStringLiteral("first"), {.sortOrder = 1.0, .parentId = *tree.id()});
    tasks.archive(*lone.id());
    now = now.addSeconds(10);
    tasks.archiveTree(*tree.id());
    // Counts roots and not tasks: the lone child and the tree make two, though the page below
    // lists four tasks.
    EXPECT_EQ(tasks.countArchived(), 2);
    const ArchivedTaskPage page = tasks.listArchivedPage(50, 0);
    std::vector<QString> titles;
    for (const Task &task : page.tasks)
        titles.push_back(task.title());
    // The tree was archived ten seconds after the lone child, so its group comes first. Inside the
    // group the sort order decides, 1.0, 1.5, 2.0, which puts the root between its children.
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("tree"), QStringLiteral("second"),
                                            QStringLiteral("archived child of a shown parent")}));
    EXPECT_FALSE(page.hasMore);
    // A negative offset and a page size of zero are rejected as arguments, not answered with an
    // empty page.
    EXPECT_THROW(tasks.listArchivedPage(50, -1), ArgumentError);
    EXPECT_THROW(tasks.listArchivedPage(0, 0), ArgumentError);
}

// Regression: an open child of a purged task kept the purged id as its parent, showed as
// a root and yet belonged to no sibling group, so the roots could not be reordered.
TEST_F(TaskLifecycleTest, EmptyingTheTrashMakesTheOpenChildrenOfPurgedTasksRootsAfterTheOthers)
{
    const Task a = create(QStringLiteral("a"));
    const Task b = create(QStringLiteral("b"));
    const Task parent = create(QStringLiteral("parent"));
    // Created before its sibling but sorted after it, so the order of the later roots must come
    // from the sort order and not from the ids.
    const Task second = create(QStringLiteral("second"), {.sortOrder = 2.0, .parentId = *parent.id()});
    const Task first = create(QStringLiteral("first"), {.sortOrder = 1.0, .parentId = *parent.id()});
    const Task grandchild = create(QStringLiteral("grandchild"), {.parentId = *first.id()});
    const Task routine = create(QStringLiteral("routine"), {.routineId = 1, .routineDate = Instant::local(2024, 3, 5)});
    // Archives the parent alone, which leaves its children open and about to lose their parent.
    tasks.archive(*parent.id());
    db.execute(QStringLiteral("UPDATE tasks SET status = 'archived' WHERE id = ?"), {*routine.id()});
    // Moves the clock so that a new updatedAt on the children can only come from emptying the
    // trash.
    now = now.addSeconds(60);
    tasks.emptyTrash();

    EXPECT_FALSE(tasks.findById(*parent.id()));
    EXPECT_TRUE(tasks.findById(*routine.id())); // archived routine tasks stay
    // Only direct children of a purged task are detached; the grandchild keeps its parent, which
    // still exists.
    EXPECT_EQ(tasks.findById(*grandchild.id())->parentId(), first.id());
    for (const Task &orphan : {first, second}) {
        const Task stored = *tasks.findById(*orphan.id());
        EXPECT_FALSE(stored.parentId()) << stored.title().toStdString();
        EXPECT_EQ(stored.updatedAt(), now) << stored.title().toStdString();
    }
    // Collects the ids of tasks without a parent in the order the workspace lists them.
    const auto roots = [&] {
        std::vector<qint64> ids;
        for (const Task &task : tasks.listWorkspace())
            if (!task.parentId())
                ids.push_back(*task.id());
        return ids;
    };
    // The two former children follow a and b and keep their order among themselves.
    const std::vector<qint64> expected{*a.id(), *b.id(), *first.id(), *second.id()};
    EXPECT_EQ(roots(), expected);
    const std::vector<qint64> moved{*second.id(), *a.id(), *b.id(), *first.id()};
    // Passes the present order, the wanted order and no parent, which means the root group. It
    // works only if the detached tasks truly belong to that group.
    tasks.reorderSiblings(expected, moved, std::nullopt);
    EXPECT_EQ(roots(), moved);
}

// Under Europe/Istanbul (UTC+3 all year) 01:30 local time is still the previous day in
// UTC: the record, the stored completion and the streak all name the local day.
TEST(LocalDayConvention, CompletionAtHalfPastOneCountsTheLocalCalendarDay)
{
    testing::PlannerTestDatabase db;
    // In UTC+3 this is 22:30 UTC on 4 March, so a day taken from UTC would be the wrong one.
    const Instant now = Instant::local(2024, 3, 5, 1, 30);
    SqliteTaskRepository tasks(db.database(), [&] { return now; });
    SqliteDailyRecordRepository days(db.database(), [&] { return now; });
    const Task task = tasks.create(newTask(QStringLiteral("early"), {.isMeaningful = true}));
    tasks.complete(*task.id());
    EXPECT_EQ(db.value(QStringLiteral("SELECT date FROM daily_records")).toText(), QStringLiteral("2024-03-05"));
    // The completion is stored with its local date and time, unlike routine time records, whose
    // start and end are kept in UTC.
    EXPECT_TRUE(db.value(QStringLiteral("SELECT completed_at FROM tasks")).toText().startsWith(u"2024-03-05T01:30"));
    EXPECT_EQ(days.streakStats(), (StreakStats{1, 1}));
    tasks.setStatus(*task.id(), TaskStatus::active);
    // The query selects the flag itself, so 0 means the day is no longer qualified, not that no
    // row was found.
    EXPECT_EQ(db.count(QStringLiteral("SELECT chain_qualified FROM daily_records WHERE date = '2024-03-05'")), 0);
}

} // namespace
} // namespace orvel
