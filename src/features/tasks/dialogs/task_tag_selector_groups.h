#pragma once

#include "domain/models/task_tag.h"

#include <QString>
#include <set>
#include <vector>

namespace orvel::detail {

// One check box row of the tag selector.
struct TaskTagOptionView {
    QString syncId;
    QString title; // "Kopya <n>: <name>" in a group of duplicates, else the name
    bool selected = false;
    bool operator==(const TaskTagOptionView &) const = default;
};

// One group of the tag selector: the tags of one normalised name.
struct TaskTagGroupView {
    QString normalizedName;
    QString title; // the name of the group's first tag in list order
    QString subtitle;
    std::vector<TaskTag> tags; // in list order, as the merge takes them
    std::vector<TaskTagOptionView> options; // by sort order, ties by sync id
    bool duplicates() const { return tags.size() > 1; }
};

// The groups of `tags` by normalised name, sorted by it (code units).
std::vector<TaskTagGroupView> taskTagGroupViews(const std::vector<TaskTag> &tags, const std::set<QString> &selected);

// "Kopya <position>: <name>", positions counted from 1.
QString taskTagCopyTitle(int position, const TaskTag &tag);

} // namespace orvel::detail
