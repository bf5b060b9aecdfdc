#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace orvel {

// What assistive tools see of the task tree's list, whose rows are painted: each row a list
// item with its text, and in it each reorder handle a button with the handle's label and hint
// and the actions "Yukarı taşı" and "Aşağı taşı" where the arrow keys would move its task or
// group, each task's check box named after the task, and each of its buttons named as its
// tool tip, to be toggled or pressed. A factory for `QAccessible::installFactory`.
QAccessibleInterface *taskTreeListAccessible(const QString &className, QObject *object);

} // namespace orvel
