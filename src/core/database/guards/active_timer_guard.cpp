/*
 * Stops a change to records the focus timer is running on. The condition picks a fixed SQL test of
 * the timer row's target, which is placed in a query on the row with id 1, and a match throws.
 * With no such row nothing matches and the call simply returns.
 */
#include "core/database/guards/active_timer_guard.h"

#include "core/database/record_trees.h"
#include "core/database/sqlite/sql_connection.h"
#include "core/errors/errors.h"

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A test of the active_timer row's target; its one placeholder takes the condition's argument.
QString targetTest(ActiveTimerCondition condition)
{
    switch (condition) {
    case ActiveTimerCondition::task:
        return u"target_type = 'task' AND target_id = ?"_s;
    case ActiveTimerCondition::taskWithSubtree:
        // The tree text stands right before this SELECT, so it has to define task_tree and end
        // where a SELECT may follow. It must also hold the single placeholder, since the text here
        // has none.
        return u"target_type = 'task' AND target_id IN ("_s + record_trees::taskTree() + u"SELECT id FROM task_tree)"_s;
    case ActiveTimerCondition::archivedTasksOutsideRoutines:
        // A timer on an archived task with routine_id 7 does not match, because only tasks with a
        // null routine_id are selected.
        return u"target_type = 'task' AND target_id IN ("
               "SELECT id FROM tasks WHERE routine_id IS NULL AND status = ?)"_s;
    case ActiveTimerCondition::routine:
        return u"target_type = 'routine' AND target_id = ?"_s;
    case ActiveTimerCondition::tasksOfRoutine:
        return u"target_type = 'task' AND target_id IN (SELECT id FROM tasks WHERE routine_id = ?)"_s;
    case ActiveTimerCondition::categoryWithSubtree:
        return u"target_type = 'category' AND target_id IN ("_s + record_trees::categoryTree()
               + u"SELECT id FROM category_tree)"_s;
    case ActiveTimerCondition::creatorIdea:
        return u"target_type = 'creator_idea' AND target_id = ?"_s;
    case ActiveTimerCondition::creatorIdeaBlocks:
        // Targets of type creator_task hold ids from creator_idea_tasks, so the idea's id is first
        // turned into the ids of its blocks.
        return u"target_type = 'creator_task' AND target_id IN ("
               "SELECT id FROM creator_idea_tasks WHERE idea_id = ?)"_s;
    case ActiveTimerCondition::creatorBlock:
        return u"target_type = 'creator_task' AND target_id = ?"_s;
    case ActiveTimerCondition::creatorBlockWithSubtree:
        return u"target_type = 'creator_task' AND target_id IN ("_s + record_trees::blockTree()
               + u"SELECT id FROM block_tree)"_s;
    }
    // Reached only by a value outside the enumerators; throwing keeps it from passing as "no
    // match".
    throw StateError(u"Unknown active timer condition."_s);
}

} // namespace

void ensureActiveTimerDoesNotMatch(SqlConnection &executor, ActiveTimerCondition condition, const SqlValue &argument)
{
    // The parentheses keep the id check applied to the whole test, even if a condition came to
    // contain an OR.
    const auto rows = executor.query(u"SELECT target_type, target_id FROM active_timer WHERE id = 1 AND ("_s
                                         + targetTest(condition) + u") LIMIT 1"_s,
                                     {argument});
    if (!rows.empty())
        throw StateError(u"Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun."_s);
}

} // namespace orvel
