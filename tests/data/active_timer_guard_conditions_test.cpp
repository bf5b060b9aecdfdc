/*
 * Checks, condition by condition, which running timers make the active timer guard refuse a
 * change. Records are laid out in a real database, then a table pairs a condition and its argument
 * with timers that must be refused and timers that must be let through. For each timer the fixture
 * replaces the row in active_timer, calls the guard inside a transaction and turns the outcome
 * into text, so a refusal and a pass are compared the same way.
 */
#include "core/database/guards/active_timer_guard.h"
#include "data/planner_test_database.h"
#include "data/repositories/creator_test_data.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// Compared in full, so a change to the guard's wording has to be made here too.
const QString kRefusal = u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s;

struct TimerOn {
    QString type;
    qint64 id;
};

class ActiveTimerGuardConditionsTest : public ::testing::Test {
protected:
    qint64 insert(const QString &table, const SqlRow &row) { return data.insert(table, row); }
    // Without arguments this gives an active task that has neither a parent nor a routine.
    qint64 task(std::optional<qint64> parentId = std::nullopt, std::optional<qint64> routineId = std::nullopt,
                const QString &status = u"active"_s)
    {
        return insert(u"tasks"_s, {{u"title"_s, u"Görev"_s},
                                   {u"parent_id"_s, parentId},
                                   {u"routine_id"_s, routineId},
                                   {u"status"_s, status},
                                   {u"created_at"_s, u"2024-03-01T09:00:00.000"_s},
                                   {u"updated_at"_s, u"2024-03-01T09:00:00.000"_s}});
    }
    qint64 routine()
    {
        return insert(u"routines"_s, {{u"title"_s, u"Rutin"_s}, {u"created_at"_s, u"2024-03-01T09:00:00.000"_s}});
    }
    // Inserts the category first and sets its parent with an UPDATE, because the shared helper
    // takes only a name.
    qint64 category(std::optional<qint64> parentId = std::nullopt)
    {
        const qint64 id = db.insertCategory(u"Kategori"_s);
        db.execute(u"UPDATE categories SET parent_id = ? WHERE id = ?"_s, {parentId, id});
        return id;
    }

    // The guard's refusal with `timer` running, or an empty text when it lets the change pass.
    QString refusalWith(const TimerOn &timer, ActiveTimerCondition condition, const SqlValue &argument)
    {
        // The timer row is always inserted with id 1, so the one from the previous check is
        // removed first and only the timer under test is running.
        db.execute(u"DELETE FROM active_timer"_s);
        db.startTimerOn(timer.type, timer.id);
        return db.database().exclusive([&](SqlConnection &connection) -> QString {
            try {
                SqlTransaction transaction(connection);
                ensureActiveTimerDoesNotMatch(connection, condition, argument);
                return {};
            } catch (const StateError &error) {
                // Only StateError becomes text; an exception of another type leaves the function
                // and fails the test instead of passing for a refusal.
                return error.message();
            }
        });
    }

    testing::PlannerTestDatabase db;
    // Built on db, so it must stay declared after it: members are initialised in declaration
    // order.
    testing::CreatorTestData data{db};
};

TEST_F(ActiveTimerGuardConditionsTest, EachConditionRefusesExactlyTheTimersOnItsRecords)
{
    const qint64 parent = task();
    const qint64 child = task(parent);
    // A third level, so that a subtree check that stopped at direct children would miss this task.
    const qint64 grandchild = task(child);
    const qint64 otherTask = task();
    const qint64 workout = routine();
    const qint64 otherRoutine = routine();
    const qint64 routineTask = task(std::nullopt, workout);
    const qint64 trashed = task(std::nullopt, std::nullopt, u"archived"_s);
    // Archived and in a routine: the condition for archived tasks outside routines must skip it,
    // while the one for the routine's tasks must still catch it.
    const qint64 trashedRoutineTask = task(std::nullopt, workout, u"archived"_s);
    const qint64 rootCategory = category();
    // The condition is tested on this middle category, so it must reach down to the grandchild and
    // not up to the root.
    const qint64 childCategory = category(rootCategory);
    const qint64 grandchildCategory = category(childCategory);
    const qint64 otherCategory = category();
    const qint64 idea = data.idea(u"Video"_s);
    const qint64 otherIdea = data.idea(u"Yazı"_s);
    const qint64 block = data.block(idea, u"Senaryo"_s);
    const qint64 childBlock = data.block(idea, u"Sahne"_s, block);
    const qint64 siblingBlock = data.block(idea, u"Kurgu"_s);
    const qint64 otherIdeaBlock = data.block(otherIdea, u"Taslak"_s);

    struct Case {
        const char *name;
        ActiveTimerCondition condition;
        // A record id, except for archived tasks outside routines, where it is the status text.
        SqlValue argument;
        std::vector<TimerOn> refused;
        std::vector<TimerOn> allowed;
    };
    // The allowed lists also reuse ids under another target type, such as a routine timer with the
    // id of parent. Ids of different tables can coincide, so a guard that compared the id alone
    // would refuse these too.
    const Case cases[] = {
        {"task",
         ActiveTimerCondition::task,
         parent,
         {{u"task"_s, parent}},
         {{u"task"_s, child}, {u"routine"_s, parent}}},
        {"task with subtree",
         ActiveTimerCondition::taskWithSubtree,
         parent,
         {{u"task"_s, parent}, {u"task"_s, child}, {u"task"_s, grandchild}},
         {{u"task"_s, otherTask}, {u"category"_s, child}}},
        {"archived tasks outside routines",
         ActiveTimerCondition::archivedTasksOutsideRoutines,
         u"archived"_s,
         {{u"task"_s, trashed}},
         {{u"task"_s, trashedRoutineTask}, {u"task"_s, otherTask}, {u"routine"_s, trashed}}},
        {"routine",
         ActiveTimerCondition::routine,
         workout,
         {{u"routine"_s, workout}},
         {{u"routine"_s, otherRoutine}, {u"task"_s, workout}}},
        {"tasks of a routine",
         ActiveTimerCondition::tasksOfRoutine,
         workout,
         {{u"task"_s, routineTask}, {u"task"_s, trashedRoutineTask}},
         {{u"task"_s, otherTask}, {u"routine"_s, workout}}},
        {"category with subtree",
         ActiveTimerCondition::categoryWithSubtree,
         childCategory,
         {{u"category"_s, childCategory}, {u"category"_s, grandchildCategory}},
         {{u"category"_s, rootCategory}, {u"category"_s, otherCategory}, {u"task"_s, childCategory}}},
        {"content idea",
         ActiveTimerCondition::creatorIdea,
         idea,
         {{u"creator_idea"_s, idea}},
         {{u"creator_idea"_s, otherIdea}, {u"creator_task"_s, idea}}},
        {"blocks of an idea",
         ActiveTimerCondition::creatorIdeaBlocks,
         idea,
         {{u"creator_task"_s, block}, {u"creator_task"_s, childBlock}, {u"creator_task"_s, siblingBlock}},
         {{u"creator_task"_s, otherIdeaBlock}, {u"creator_idea"_s, idea}}},
        {"block with subtree",
         ActiveTimerCondition::creatorBlockWithSubtree,
         block,
         {{u"creator_task"_s, block}, {u"creator_task"_s, childBlock}},
         {{u"creator_task"_s, siblingBlock}, {u"creator_task"_s, otherIdeaBlock}, {u"creator_idea"_s, block}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const TimerOn &timer : c.refused) {
            SCOPED_TRACE((u"refused: "_s + timer.type + u" "_s + QString::number(timer.id)).toStdString());
            EXPECT_EQ(refusalWith(timer, c.condition, c.argument), kRefusal);
        }
        for (const TimerOn &timer : c.allowed) {
            SCOPED_TRACE((u"allowed: "_s + timer.type + u" "_s + QString::number(timer.id)).toStdString());
            EXPECT_EQ(refusalWith(timer, c.condition, c.argument), QString());
        }
    }
}

} // namespace
} // namespace orvel
