#pragma once

#include "core/database/sqlite/sql_value.h"

namespace orvel {

class SqlConnection;

// The records a store is about to change, as the running timer would target them. Each
// condition binds exactly one argument, named beside it.
enum class ActiveTimerCondition {
    task,                         // the task id
    taskWithSubtree,              // the task id: the task and all its descendants
    archivedTasksOutsideRoutines, // the archived status code: archived tasks that belong to no routine
    routine,                      // the routine id
    tasksOfRoutine,               // the routine id: the tasks of the routine
    categoryWithSubtree,          // the category id: the category and all its descendants
    creatorIdea,                  // the content idea id
    creatorIdeaBlocks,            // the content idea id: the to-do blocks of the idea
    creatorBlockWithSubtree,      // the block id: the block and all its descendants
    creatorBlock,                 // the block id: that block alone
};

// Refuses a change to records that the running focus timer targets, with a StateError
// "Çalışan kronometre durdurulmadan bu kayıt değiştirilemez. Önce kronometreyi durdurun.".
// The SQL of every condition is fixed here and `argument` is bound to it. Runs on the
// caller's open transaction, so the check and the change it guards commit together.
// Writes nothing.
void ensureActiveTimerDoesNotMatch(SqlConnection &executor, ActiveTimerCondition condition, const SqlValue &argument);

} // namespace orvel
