#pragma once

#include "core/utils/enum_table.h"

namespace orvel {

// What the focus timer runs on; one kind for each kind of time record.
enum class TimerTargetType { task, routine, category, creatorIdea, creatorTask, creatorPlatform };

// The codes are stored in the record and timer tables; the labels are the history's.
template <>
struct EnumTable<TimerTargetType> {
    static constexpr EnumEntry<TimerTargetType> entries[] = {
        {TimerTargetType::task, u"task", u"Görev"},
        {TimerTargetType::routine, u"routine", u"Rutin"},
        {TimerTargetType::category, u"category", u"Kategori"},
        {TimerTargetType::creatorIdea, u"creator_idea", u"İçerik fikri"},
        {TimerTargetType::creatorTask, u"creator_task", u"Orvel Creator"},
        {TimerTargetType::creatorPlatform, u"creator_platform", u"Platform"},
    };
};

} // namespace orvel
