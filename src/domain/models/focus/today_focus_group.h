#pragma once

#include "domain/models/task.h"

#include <QString>
#include <vector>

namespace orvel {

// In the order the groups appear on the page.
enum class TodayFocusGroupKind { category, platform, unassigned };

// Open tasks that belong to one platform, one category or to neither.
class TodayFocusGroup {
public:
    TodayFocusGroup(TodayFocusGroupKind kind, QString key, QString label, std::vector<Task> tasks)
        : _kind(kind), _key(std::move(key)), _label(std::move(label)), _tasks(std::move(tasks))
    {
    }

    TodayFocusGroupKind kind() const { return _kind; }
    // "platform:<id>", "category:<id>" or "unassigned".
    const QString &key() const { return _key; }
    const QString &label() const { return _label; }
    const std::vector<Task> &tasks() const { return _tasks; }

private:
    TodayFocusGroupKind _kind;
    QString _key;
    QString _label;
    std::vector<Task> _tasks;
};

} // namespace orvel
