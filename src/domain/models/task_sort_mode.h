#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// The user's order of the task list.
enum class TaskSortMode { manual, plannedDate, createdAt };

// Stored by the value's name; the labels are the order picker's.
template <>
struct EnumTable<TaskSortMode> {
    static constexpr EnumEntry<TaskSortMode> entries[] = {
        {TaskSortMode::manual, u"manual", u"Manuel"},
        {TaskSortMode::plannedDate, u"plannedDate", u"Planlanan tarih"},
        {TaskSortMode::createdAt, u"createdAt", u"Eklenme tarihi"},
    };
};

} // namespace orvel
