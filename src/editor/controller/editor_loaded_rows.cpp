/*
 * Builds the editor's rows from stored data, either from document blocks that are already in order
 * with a depth, or from tasks linked by parent ids. Tasks are validated as a whole first, then
 * flattened by a depth-first walk that supplies order and depth, and finally take the same per-row
 * path as blocks. Invalid input throws instead of being repaired, so a caller gets either a
 * complete row list or none. Local keys are numbered from 1 in row order.
 */
#include "editor/controller/editor_loaded_rows.h"

#include "core/errors/errors.h"
#include "editor/controller/editor_text_algorithms.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace orvel {
namespace {

// A table is accepted only in a paragraph block that is not completed.
void checkTableBlock(const std::optional<DocumentTable> &table, CreatorIdeaBlockType type, bool completed)
{
    if (table && (type != CreatorIdeaBlockType::paragraph || completed))
        throw FormatError(u"Tablo bloğu bu şekilde değiştirilemez."_s);
}

EditorRow loadedRow(int localKey, const CreatorIdeaDocumentBlock &block)
{
    checkTableBlock(block.table, block.blockType, block.isCompleted);
    const QString title = singleLineText(block.title);
    const DocumentTextFormat format = block.textFormat.value_or(DocumentTextFormat());
    // The format is checked against the single-line title, the text the row will really hold, so
    // its ranges have to fit that and not the stored title.
    format.validateForText(title);
    return EditorRow({.localKey = localKey,
                      .id = block.id,
                      .depth = static_cast<int>(block.depth),
                      .title = title,
                      .isCompleted = block.blockType == CreatorIdeaBlockType::todo && block.isCompleted,
                      .createdAt = block.createdAt,
                      .blockType = block.blockType,
                      .priority = static_cast<int>(block.priority),
                      .plannedDate = block.plannedDate,
                      .textFormat = format,
                      .table = block.table});
}

// Establishes what the walk relies on: every task has a unique positive id, and every parent id
// names another task in the list. An empty list passes.
void checkTasks(const QList<CreatorIdeaTask> &tasks)
{
    QSet<qint64> ids;
    for (const CreatorIdeaTask &task : tasks) {
        if (!task.id())
            throw ArgumentError(u"fromTasks requires stable task ids."_s);
        if (*task.id() < 1 || ids.contains(*task.id()))
            throw ArgumentError(u"Tasks must have unique positive ids."_s);
        ids.insert(*task.id());
        if (!std::isfinite(task.sortOrder()))
            throw ArgumentError(u"sortOrder must be finite."_s);
        if (task.priority() < 1 || task.priority() > 5)
            throw ArgumentError(u"priority must be between 1 and 5."_s);
    }
    for (const CreatorIdeaTask &task : tasks)
        if (task.ideaId() != tasks.first().ideaId())
            throw ArgumentError(u"All tasks must belong to one idea."_s);
    // Needs its own loop after all ids are collected, because a parent may come later in the list
    // than its child. Longer cycles pass here and are caught by the walk.
    for (const CreatorIdeaTask &task : tasks)
        if (task.parentId() && (*task.parentId() == *task.id() || !ids.contains(*task.parentId())))
            throw ArgumentError(u"Every parentId must reference another task."_s);
}

// Parents before children, siblings in their stored order; depth is the walk's depth.
class TaskWalk {
public:
    explicit TaskWalk(const QList<CreatorIdeaTask> &tasks) : _tasks(tasks)
    {
        // Ids are at least 1 and a stored parent id of 0 has already been refused, so key 0 holds
        // just the tasks without a parent.
        for (int i = 0; i < tasks.size(); ++i)
            _children[tasks[i].parentId().value_or(0)].push_back(i);
        // The stable sort keeps tasks that compare as equal in their input order.
        for (QList<int> &group : _children)
            std::stable_sort(group.begin(), group.end(), [&tasks](int a, int b) {
                return compareCreatorIdeaTaskOrder(tasks[a], tasks[b]) < 0;
            });
    }

    QList<std::pair<int, int>> run()
    {
        QList<std::pair<int, int>> order;
        QSet<int> visited;
        QSet<int> path;
        // A std::function, since the lambda has to call itself by name. The recursion goes as deep
        // as the task hierarchy.
        const std::function<void(int, int)> visit = [&](int index, int depth) {
            if (path.contains(index))
                throw ArgumentError(u"Task hierarchy contains a cycle."_s);
            if (visited.contains(index))
                throw ArgumentError(u"Task hierarchy contains a duplicate."_s);
            visited.insert(index);
            path.insert(index);
            // Adding the task before its children gives the row order: roots A and B with C under
            // A come out as (A, 0), (C, 1), (B, 0).
            order.push_back({index, depth});
            for (int child : _children.value(*_tasks[index].id()))
                visit(child, depth + 1);
            // The path holds only the ancestors of the current task, while visited keeps every
            // task seen so far.
            path.remove(index);
        };
        for (int root : _children.value(0))
            visit(root, 0);
        // Two tasks that are each other's parent have no root and are never visited, so a cycle
        // like this shows up only as a missing count.
        if (order.size() < _tasks.size())
            throw ArgumentError(u"Task hierarchy is disconnected or cyclic."_s);
        return order;
    }

private:
    const QList<CreatorIdeaTask> &_tasks;
    QHash<qint64, QList<int>> _children; // parent id (0 for the roots) to task indexes
};

} // namespace

EditorRowList editorRowsFromBlocks(const QList<CreatorIdeaDocumentBlock> &blocks)
{
    EditorRowList rows;
    rows.reserve(blocks.size());
    for (int i = 0; i < blocks.size(); ++i)
        rows.push_back(loadedRow(i + 1, blocks[i]));
    return rows;
}

EditorRowList editorRowsFromTasks(const QList<CreatorIdeaTask> &tasks)
{
    checkTasks(tasks);
    EditorRowList rows;
    rows.reserve(tasks.size());
    // The pair's index points into the input list, while the local key follows the position in the
    // walk.
    for (const auto &[index, depth] : TaskWalk(tasks).run()) {
        const CreatorIdeaTask &task = tasks[index];
        rows.push_back(loadedRow(static_cast<int>(rows.size()) + 1,
                                 {.id = task.id(),
                                  .depth = depth,
                                  .title = task.title(),
                                  .isCompleted = task.isCompleted(),
                                  .createdAt = task.createdAt(),
                                  .blockType = task.blockType(),
                                  .priority = static_cast<int>(task.priority()),
                                  .plannedDate = task.plannedDate(),
                                  .textFormat = task.textFormat(),
                                  .table = task.table()}));
    }
    return rows;
}

} // namespace orvel
