/*
 * Writes rows through the planner's commands or raw SQL and checks what the read-model providers
 * publish afterwards. Providers answer asynchronously, so a test either listens and pumps with
 * waitUntil or uses loaded, then compares the value with literals or with a fresh repository read.
 * The tests of patching depend on order: the first load has to settle before a command runs, and
 * the provider is looked at again before any waiting, because that instant separates a patched
 * value from one being read again. The last test calls the day arithmetic directly, with no
 * database.
 */
#include "providers/command_providers.h"
#include "providers/provider_database.h"
#include "providers/read_back_failing_task_repository.h"
#include "providers/read_models/calendar_days.h"
#include "providers/read_models/calendar_read_model_providers.h"
#include "providers/read_models/category_read_model_providers.h"
#include "providers/read_models/routine_read_model_providers.h"
#include "providers/read_models/task_read_model_providers.h"
#include "providers/read_models/time_read_model_providers.h"
#include "providers/shell/shell_providers.h"
#include "providers/store_providers.h"
#include "core/utils/date_key.h"
#include "application/tasks/task_workspace_view.h"
#include "domain/recurrence/recurrence_test_support.h"

#include <QStringList>
#include <functional>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

using testing::loaded;
using testing::ProviderDatabase;
using testing::waitUntil;

// Keeps the order of the tasks, so comparing two results checks the sorting as well as the titles.
QStringList titlesOf(const std::vector<Task> &tasks)
{
    QStringList titles;
    for (const Task &task : tasks)
        titles << task.title();
    return titles;
}

// Loading states are passed over, which makes the size of seen a count of loaded values: the empty
// list first, then the list with the new task.
TEST(PlannerReadModels, ATaskCreatedThroughItsCommandReachesTheWorkspaceView)
{
    ProviderDatabase db;
    ProviderContainer &container = db.container;
    QList<QStringList> seen;
    const ProviderSubscription watching = container.listen(taskWorkspaceViewProvider, [&](const auto &value) {
        if (value.hasValue())
            seen << titlesOf(value.value());
    });
    // The empty list has to arrive before the command is run; otherwise the first value could
    // already hold the task and a second one might not come.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    EXPECT_TRUE(seen.front().isEmpty());

    ASSERT_TRUE(container.read(taskCommandsProvider)->createRoot(u"Rapor"_s).isSuccess());
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.back(), QStringList{u"Rapor"_s});
}

// Takes the whole field set of each task, so a patched row that differs from the stored one in a
// field other than the title still fails the comparison.
std::vector<TaskFields> fieldsOf(const std::vector<Task> &tasks)
{
    std::vector<TaskFields> fields;
    for (const Task &task : tasks)
        fields.push_back(task.fields());
    return fields;
}

// A command that changed one task's row alone patches the loaded workspace list with that row
// as stored; the others read the list again. Either way the list is what a fresh read gives.
TEST(PlannerReadModels, TheWorkspaceListAfterEachTaskCommandIsWhatAFreshReadGives)
{
    ProviderDatabase db;
    ProviderContainer &container = db.container;
    const auto commands = container.read(taskCommandsProvider);
    // Takes success for granted: the setup reads the id straight from the result.
    const auto created = [&](const CommandResult<Task> &result) { return *result.value().id(); };
    const qint64 report = created(commands->createRoot(u"Rapor"_s));
    const qint64 mail = created(commands->createRoot(u"E-posta"_s));
    const qint64 draft = created(commands->createChild(report, u"Taslak"_s, std::nullopt));
    const qint64 call = created(commands->createRoot(u"Arama"_s));
    // Gives the focus to this task now, so that completing it in a later case is a change to the
    // focused task and not a plain status change.
    ASSERT_TRUE(commands->setCurrentFocus(call).isSuccess());
    const qint64 work = *container.read(categoryCommandsProvider)->create(Category({.name = u"İş"_s})).value().id();
    // Reads the row at the moment of the call. The update cases need this, since earlier cases
    // have already changed the same tasks.
    const auto stored = [&](qint64 id) { return *container.read(taskRepositoryProvider)->findById(id); };

    // The listener does nothing with the values; the subscription keeps the list watched through
    // all the cases.
    const ProviderSubscription watching = container.listen(workspaceTasksProvider, [](const auto &) {});
    // Waits out a reload if there is one and returns at once for a patched list. The check is
    // EXPECT because ASSERT can't be used in a lambda that returns a value.
    const auto settledList = [&] {
        EXPECT_TRUE(waitUntil([&] { return !container.read(workspaceTasksProvider).isLoading(); }));
        return fieldsOf(container.read(workspaceTasksProvider).value());
    };
    // Loads the list before the first case. Without a loaded list there would be nothing to patch,
    // and the first case would find no value.
    settledList();

    // patched is true when the command should leave a loaded list behind it, false when the list
    // should go back to loading.
    struct Case {
        const char *command;
        std::function<bool()> run;
        bool patched;
    };
    // The cases share one database and build on each other, so their order counts: reopen needs
    // the completed report, and bringing the subtask back needs it archived. Archiving it patches
    // the list while bringing it back reloads it, and an edit of the planned day patches while an
    // edit of the title reloads.
    const Case cases[] = {
        {"complete", [&] { return commands->setStatus(report, TaskStatus::completed).isSuccess(); }, true},
        {"reopen", [&] { return commands->setStatus(report, TaskStatus::active).isSuccess(); }, true},
        {"prioritize", [&] { return commands->setPrioritized(mail, true).isSuccess(); }, true},
        {"plan it for a day",
         [&] {
             return commands->update(stored(mail).copyWith({.plannedDate = Instant::local(2024, 3, 10)}), stored(mail))
                 .isSuccess();
         },
         true},
        {"archive a subtask", [&] { return commands->setStatus(draft, TaskStatus::archived).isSuccess(); }, true},
        {"bring it back", [&] { return commands->setStatus(draft, TaskStatus::active).isSuccess(); }, false},
        {"rename",
         [&] { return commands->update(stored(mail).copyWith({.title = u"Posta"_s}), stored(mail)).isSuccess(); }, false},
        {"complete the focus", [&] { return commands->setStatus(call, TaskStatus::completed).isSuccess(); }, false},
        {"take the focus by an edit",
         [&] {
             // The focus is taken through a plain update here, not through setCurrentFocus, and
             // the list has to be read again all the same.
             return commands->update(stored(report).copyWith({.isCurrentFocus = true}), stored(report)).isSuccess();
         },
         false},
        {"move into a category", [&] { return commands->setCategory(report, work).isSuccess(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(c.run());
        // Must stay directly after the command. Any wait in between would let a reload finish, and
        // both kinds of case would then show a value.
        EXPECT_EQ(container.read(workspaceTasksProvider).hasValue(), c.patched)
            << "a patched list is there at once; a reloaded one loads";
        // Compares order and fields with a direct repository read, so a patch that leaves a row in
        // the wrong place fails too.
        EXPECT_EQ(settledList(), fieldsOf(container.read(taskRepositoryProvider)->listWorkspace()));
    }
}

// The page's view of the workspace takes the changed row as the list does, at once and without
// being sorted again; when the row cannot be read back both are read again. Either way the view
// is what fresh reads give.
TEST(PlannerReadModels, TheWorkspaceViewTakesTheChangedRowOrIsReadAgainWithTheList)
{
    // The container is put together by hand here because the task repository has to be replaced by
    // one whose read-back can be made to fail.
    testing::PlannerTestDatabase files;
    // Kept under its concrete type, so that the test can set failReadBack on the same object that
    // the commands use.
    const auto tasks = std::make_shared<testing::ReadBackFailingTaskRepository>(files.database());
    // The binding is given a pointer to the TaskRepository interface, hence the conversion; both
    // pointers share ownership of the one repository.
    ProviderContainer container{{appDatabaseBinding(files.database()),
                                 taskRepositoryProvider.bind(std::shared_ptr<TaskRepository>(tasks))}};
    const auto commands = container.read(taskCommandsProvider);
    const auto created = [&](const CommandResult<Task> &result) { return *result.value().id(); };
    const qint64 report = created(commands->createRoot(u"Rapor"_s));
    const qint64 draft = created(commands->createChild(report, u"Taslak"_s, std::nullopt));
    const qint64 mail = created(commands->createRoot(u"E-posta"_s));

    const ProviderSubscription watching = container.listen(taskWorkspaceViewProvider, [](const auto &) {});
    const auto settledView = [&] {
        EXPECT_TRUE(waitUntil([&] { return !container.read(taskWorkspaceViewProvider).isLoading(); }));
        return fieldsOf(container.read(taskWorkspaceViewProvider).value());
    };
    // Builds the expected view from two new list reads with the function named for it, so the
    // comparison covers the view's order and not just which tasks it has.
    const auto freshView = [&] { return fieldsOf(buildTaskWorkspaceView(tasks->listRoutineTasks(), tasks->listWorkspace())); };
    settledView();

    // readBackFails is the condition set up before the command, patched the outcome expected after
    // it.
    struct Case {
        const char *command;
        std::function<bool()> run;
        bool readBackFails;
        bool patched;
    };
    // The third case is a reopen, which is patched when its row can be read back, so the reload
    // there comes from the failure alone. The archive after it shows that patching works again
    // once a reload has settled.
    const Case cases[] = {
        {"complete", [&] { return commands->setStatus(draft, TaskStatus::completed).isSuccess(); }, false, true},
        {"prioritize", [&] { return commands->setPrioritized(mail, true).isSuccess(); }, false, true},
        {"reopen, not read back", [&] { return commands->setStatus(draft, TaskStatus::active).isSuccess(); }, true, false},
        {"archive", [&] { return commands->setStatus(mail, TaskStatus::archived).isSuccess(); }, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        // Assigned for each case, which also clears the failure left by the case before. It stays
        // set while the settled and fresh views are read, so the list reads run under it too.
        tasks->failReadBack = c.readBackFails;
        ASSERT_TRUE(c.run());
        EXPECT_EQ(container.read(taskWorkspaceViewProvider).hasValue(), c.patched)
            << "a patched view is there at once; a reloaded one loads";
        EXPECT_EQ(settledView(), freshView());
    }
}

// The shared index is made from the list the list provider holds, not from a copy of it, after
// the first read, a patched list and a list read again alike, and it finds what that list holds.
TEST(PlannerReadModels, TheWorkspaceIndexIndexesTheListItselfAfterPatchesAndReloads)
{
    ProviderDatabase db;
    ProviderContainer &container = db.container;
    const auto commands = container.read(taskCommandsProvider);
    const qint64 report = *commands->createRoot(u"Rapor"_s).value().id();
    const qint64 draft = *commands->createChild(report, u"Taslak"_s, std::nullopt).value().id();
    const auto stored = [&](qint64 id) { return *container.read(taskRepositoryProvider)->findById(id); };
    const ProviderSubscription watching = container.listen(workspaceTaskIndexProvider, [](const auto &) {});

    // The last two fields are what the index should hold for the two tasks once the command has
    // run; both carry over from case to case.
    struct Case {
        const char *command;
        std::function<bool()> run;
        TaskStatus draftStatus;
        QString reportTitle;
    };
    // The first case runs no command and checks the index made from the initial load. The rename
    // leaves the subtask completed, as the case before it did.
    const Case cases[] = {
        {"first read", [] { return true; }, TaskStatus::active, u"Rapor"_s},
        {"complete, patched", [&] { return commands->setStatus(draft, TaskStatus::completed).isSuccess(); },
         TaskStatus::completed, u"Rapor"_s},
        {"rename, read again",
         [&] { return commands->update(stored(report).copyWith({.title = u"Rapor 2"_s}), stored(report)).isSuccess(); },
         TaskStatus::completed, u"Rapor 2"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(c.run());
        // Waits for both providers, since the comparison below needs the list and the index made
        // from it to be loaded at the same time.
        ASSERT_TRUE(waitUntil([&] {
            return container.read(workspaceTasksProvider).hasValue() && container.read(workspaceTaskIndexProvider).hasValue();
        }));
        const IndexedTaskList &indexed = container.read(workspaceTaskIndexProvider).value();
        EXPECT_TRUE(indexed.indexes(container.read(workspaceTasksProvider).value()));
        // Stops the test here if either task is missing, as the lines below dereference both
        // results.
        ASSERT_TRUE(indexed.index().find(draft) && indexed.index().find(report));
        EXPECT_EQ(indexed.index().find(draft)->status(), c.draftStatus);
        EXPECT_EQ(indexed.index().find(report)->title(), c.reportTitle);
        ASSERT_EQ(indexed.index().children(report).size(), 1u);
        // Looking the subtask up by id and reaching it through its parent have to lead to the same
        // task object, not to two equal ones.
        EXPECT_EQ(indexed.index().children(report).front(), indexed.index().find(draft));
    }
}

// "2024-03-04 Koşu": the day and title of each event.
QStringList daysAndTitles(const std::vector<CalendarEvent> &events)
{
    QStringList lines;
    for (const CalendarEvent &event : events)
        lines << dateKey(event.date) + u' ' + event.title;
    return lines;
}

// Puts one item into each source of the calendar: a planned task, a weekly recurrence, a budget
// entry and a creator idea. All are stored before the calendar is listened to, so the first load
// already has to gather them.
TEST(PlannerReadModels, TheCalendarOfAMonthGathersTheStoresAndFollowsTheCreatorSwitch)
{
    ProviderDatabase db;
    ProviderContainer &container = db.container;
    ASSERT_TRUE(container.read(taskCommandsProvider)
                    ->createRoot(u"Planlı"_s, {.plannedDate = Instant::local(2024, 3, 10)})
                    .isSuccess());
    // Mondays from 4 March; 1 April is a Monday too, but the day after the month.
    const RecurrenceSchedule mondays(testing::utcDay("2024-03-04"), RecurrenceFrequency::weekly, 1, std::nullopt, {1});
    // Inside March this rule falls on the 4th, 11th, 18th and 25th, which are the four Koşu lines
    // expected below.
    ASSERT_TRUE(container.read(taskRecurrenceCommandsProvider)
                    ->create(mondays, TaskRecurrenceTemplate({.title = u"Koşu"_s}))
                    .isSuccess());
    ASSERT_TRUE(container.read(budgetCommandsProvider)
                    ->saveEntry(BudgetEntry({.title = u"Market"_s,
                                             .amountMinor = 500,
                                             .entryDate = Instant::local(2024, 3, 5),
                                             .createdAt = Instant::local(2024, 3, 5, 12)}))
                    .isSuccess());
    db.files.execute(u"INSERT INTO creator_content_ideas (title, status, planned_date, created_at) "
                     "VALUES ('Video', 'planned', '2024-03-15', '2024-02-01T09:00:00.000Z')"_s);

    QList<QStringList> seen;
    // The end is exclusive: the recurrence also falls on 1 April, and that day must not appear.
    const CalendarRange march(Instant::local(2024, 3, 1), Instant::local(2024, 4, 1));
    const ProviderSubscription watching = container.listen(calendarEventsProvider(march), [&](const auto &value) {
        if (value.hasValue())
            seen << daysAndTitles(value.value());
    });
    // Ordered by day across the sources, so the events of one source are not grouped together.
    const QStringList planner{u"2024-03-04 Koşu"_s, u"2024-03-05 Market"_s, u"2024-03-10 Planlı"_s,
                              u"2024-03-11 Koşu"_s, u"2024-03-18 Koşu"_s, u"2024-03-25 Koşu"_s};
    QStringList withIdea = planner;
    // Index 4 lies after the events of the 4th, 5th, 10th and 11th and before the 18th, the place
    // of the 15th.
    withIdea.insert(4, u"2024-03-15 Video"_s);
    // The creator switch reads as off until its stored value has loaded; a missing row means on.
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty() && seen.back() == withIdea; }));
    // Both lists may have been published on the way, but no half-gathered calendar with one of the
    // planner's events missing.
    for (const QStringList &events : seen)
        EXPECT_TRUE(events == planner || events == withIdea);

    container.controller(creatorFeatureProvider)->setEnabled(false);
    ASSERT_TRUE(waitUntil([&] { return seen.back() == planner; })) << "switching the workspace off rebuilds the calendar";
}

TEST(PlannerReadModels, TaskTimeCoversTheSubtreeAndAsksForOneEntryMore)
{
    ProviderDatabase db;
    ProviderContainer &container = db.container;
    const auto commands = container.read(taskCommandsProvider);
    const qint64 root = *commands->createRoot(u"Proje"_s).value().id();
    const qint64 child = *commands->createChild(root, u"Alt"_s, std::nullopt).value().id();
    // One entry goes to the root and two to the child, which makes the root's total depend on
    // counting the subtree.
    for (const qint64 task : {root, child, child}) {
        // Each entry runs from 09:00 to 09:10, or 600 seconds. The root comes to 3 x 600 = 1800
        // and the child to 2 x 600 = 1200.
        db.files.execute(u"INSERT INTO time_entries (task_id, started_at, ended_at, duration_seconds) "
                         "VALUES (?, '2024-03-04T09:00:00.000Z', '2024-03-04T09:10:00.000Z', 600)"_s,
                         {task});
    }
    EXPECT_EQ(loaded(container, taskDetailTotalSecondsProvider(root)).value(), 1800);
    EXPECT_EQ(loaded(container, taskDetailTotalSecondsProvider(child)).value(), 1200);
    EXPECT_EQ(loaded(container, taskDetailTotalSecondsProvider(999)).value(), 0) << "a missing task sums to nothing";
    // A limit of 1 gives two entries; the extra one tells the caller that more exist than it asked
    // to show.
    EXPECT_EQ(loaded(container, taskDetailTimeEntriesProvider({.taskId = root, .limit = 1})).value().size(), 2u);
    // With a limit of 5 there is room for six, so the three entries that exist all come back and
    // none signals a further page.
    EXPECT_EQ(loaded(container, taskDetailTimeEntriesProvider({.taskId = root, .limit = 5})).value().size(), 3u);
}

TEST(PlannerReadModels, DeletedCategoriesShowOnlyInTheFullList)
{
    ProviderDatabase db;
    // Inserted before Eski, so the order expected of the full list can't be the order of
    // insertion.
    db.files.insertCategory(u"Ev"_s);
    const qint64 gone = db.files.insertCategory(u"Eski"_s);
    // A deleted category keeps its row and is marked by this flag, which is why the full list can
    // still show it.
    db.files.execute(u"UPDATE categories SET is_deleted = 1 WHERE id = ?"_s, {gone});
    const auto names = [](const std::vector<Category> &categories) {
        QStringList list;
        for (const Category &category : categories)
            list << category.name();
        return list;
    };
    EXPECT_EQ(names(loaded(db.container, categoriesProvider).value()), QStringList{u"Ev"_s});
    EXPECT_EQ(names(loaded(db.container, allCategoriesProvider).value()), (QStringList{u"Eski"_s, u"Ev"_s}))
        << "sorted by key, then name";
}

// The window is 365 calendar days through today, whatever clock change lies inside it.
TEST(PlannerReadModels, RoutineHistoryCoversTheLast365Days)
{
    ProviderDatabase db;
    db.files.execute(u"INSERT INTO routines (title, created_at) VALUES ('Okuma', '2024-01-01T08:00:00.000')"_s);
    const QDate today = QDate::currentDate();
    // Both edges from each side: 365 days back is just too old, 364 is the first day inside, 0 is
    // today and -1 is tomorrow. Day 364 through day 0 makes 365 days.
    for (const int daysBack : {365, 364, 0, -1}) {
        db.files.execute(u"INSERT INTO routine_completions (routine_id, date, completed_at, completion_count) "
                         "VALUES (1, ?, '2024-01-01T08:00:00.000', 1)"_s,
                         {dateKey(today.addDays(-daysBack))});
    }
    const auto counts = loaded(db.container, routineCompletionCountsProvider(1));
    std::vector<QString> keys;
    // Collects the keys in the order the result gives them, so the check below also expects the
    // older day first.
    for (const auto &[key, count] : counts.value())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<QString>{dateKey(today.addDays(-364)), dateKey(today)}));
}

TEST(PlannerReadModels, CalendarDaysKeepTheWallTimeAcrossAClockChange)
{
    // In Berlin 31 March 2024 has 23 hours: 86,400 seconds before 1 April is 30 March, 23:00.
    EXPECT_EQ(addCalendarDays(Instant::local(2024, 4, 1), -1), Instant::local(2024, 3, 31));
    // The opposite change: in Berlin 27 October 2024 has 25 hours, so adding 86,400 seconds would
    // stop at 23:00 on the same day.
    EXPECT_EQ(addCalendarDays(Instant::local(2024, 10, 27), 1), Instant::local(2024, 10, 28));
    // 364 days are 52 whole weeks, Monday to Monday, across 29 February and both clock changes of
    // 2024.
    EXPECT_EQ(addCalendarDays(Instant::local(2024, 10, 28), -364), Instant::local(2023, 10, 30));
    // A time of day other than midnight is kept as well, although just 23 hours pass between the
    // two instants in Berlin.
    EXPECT_EQ(addCalendarDays(Instant::local(2024, 3, 30, 12, 30), 1), Instant::local(2024, 3, 31, 12, 30));
    // A UTC instant stays in UTC, and the step back from 1 March lands on the leap day.
    EXPECT_EQ(addCalendarDays(Instant::utc(2024, 3, 1), -1), Instant::utc(2024, 2, 29));
}

} // namespace
} // namespace orvel
