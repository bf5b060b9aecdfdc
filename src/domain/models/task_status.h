#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// A task's state; a task in the trash is archived.
enum class TaskStatus { active, planned, completed, archived };

// Stored and sent by the value's name; the labels are the calendar's.
template <>
struct EnumTable<TaskStatus> {
    static constexpr EnumEntry<TaskStatus> entries[] = {
        {TaskStatus::active, u"active", u"Aktif"},
        {TaskStatus::planned, u"planned", u"Planlanan"},
        {TaskStatus::completed, u"completed", u"Tamamlanan"},
        {TaskStatus::archived, u"archived", u"Arşiv"},
    };
};

} // namespace orvel
