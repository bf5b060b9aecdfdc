#pragma once

#include <QString>

namespace orvel::record_trees {

// Common table expressions, each to be followed by the statement that uses it: the record
// bound to the first placeholder and all its descendants, each once (UNION, so a parent loop
// cannot recurse for ever).

// The task and its subtasks, as `task_tree(id)`.
inline const QString &taskTree()
{
    static const QString cte = QStringLiteral(
        "WITH RECURSIVE task_tree(id) AS (SELECT id FROM tasks WHERE id = ? "
        "UNION SELECT tasks.id FROM tasks JOIN task_tree ON tasks.parent_id = task_tree.id) ");
    return cte;
}

// The category and its subcategories, as `category_tree(id)`.
inline const QString &categoryTree()
{
    static const QString cte = QStringLiteral(
        "WITH RECURSIVE category_tree(id) AS (SELECT id FROM categories WHERE id = ? "
        "UNION SELECT categories.id FROM categories JOIN category_tree ON categories.parent_id = category_tree.id) ");
    return cte;
}

// A block of an idea's document and the blocks nested under it, as `block_tree(id)`.
inline const QString &blockTree()
{
    static const QString cte = QStringLiteral(
        "WITH RECURSIVE block_tree(id) AS (SELECT id FROM creator_idea_tasks WHERE id = ? "
        "UNION SELECT child.id FROM creator_idea_tasks child JOIN block_tree ON child.parent_id = block_tree.id) ");
    return cte;
}

} // namespace orvel::record_trees
