#include "domain/models/timer_record_type.h"

using namespace Qt::StringLiterals;

namespace orvel {

TimerRecordType TimerRecordTypeLabel::fromDatabaseValue(const QString &value)
{
    for (TimerRecordType type : {TimerRecordType::task, TimerRecordType::routine, TimerRecordType::category,
                                 TimerRecordType::creatorIdea, TimerRecordType::creatorTask,
                                 TimerRecordType::creatorPlatform})
        if (value == databaseValue(type))
            return type;
    return TimerRecordType::task;
}

QString timerRecordTable(TimerRecordType type)
{
    switch (type) {
    case TimerRecordType::task:
        return u"time_entries"_s;
    case TimerRecordType::routine:
        return u"routine_time_entries"_s;
    case TimerRecordType::category:
        return u"category_time_entries"_s;
    case TimerRecordType::creatorPlatform:
        return u"platform_time_entries"_s;
    case TimerRecordType::creatorIdea:
    case TimerRecordType::creatorTask:
        break;
    }
    return u"creator_time_entries"_s;
}

QString TimerRecordTypeLabel::databaseValue(TimerRecordType type)
{
    switch (type) {
    case TimerRecordType::task: return u"task"_s;
    case TimerRecordType::routine: return u"routine"_s;
    case TimerRecordType::category: return u"category"_s;
    case TimerRecordType::creatorIdea: return u"creator_idea"_s;
    case TimerRecordType::creatorTask: return u"creator_task"_s;
    case TimerRecordType::creatorPlatform: return u"creator_platform"_s;
    }
    return u"task"_s;
}

QString TimerRecordTypeLabel::label(TimerRecordType type)
{
    switch (type) {
    case TimerRecordType::task: return u"Görev"_s;
    case TimerRecordType::routine: return u"Rutin"_s;
    case TimerRecordType::category: return u"Kategori"_s;
    case TimerRecordType::creatorIdea: return u"İçerik fikri"_s;
    case TimerRecordType::creatorTask: return u"Orvel Creator"_s;
    case TimerRecordType::creatorPlatform: return u"Platform"_s;
    }
    return u"Görev"_s;
}

} // namespace orvel
