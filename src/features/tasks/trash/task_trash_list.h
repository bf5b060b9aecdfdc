#pragma once

#include "domain/models/task.h"

#include <QtGlobal>
#include <map>
#include <set>
#include <vector>

namespace orvel {

// The trash as the dialog holds it: every loaded archived task, roots and descendants, in load
// order. These rules tolerate a list that is not a well-formed forest (a parent cycle neither
// loops nor counts twice).

// The tasks whose parent is none or not a task of the list, in list order.
std::vector<Task> taskTrashRoots(const std::vector<Task> &tasks);
// For every task with an id, the number of its descendants among `tasks`.
std::map<qint64, qint64> taskTrashDescendantCounts(const std::vector<Task> &tasks);
// The ids of all descendants of `rootId` among `tasks`.
std::set<qint64> taskTrashDescendantIds(qint64 rootId, const std::vector<Task> &tasks);

} // namespace orvel
